#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

// A handle to one element of a `Document`: cheap to copy, valid while the document lives
// (moving the document keeps it valid).
class Element {
 public:
  Element(const Tree& tree, NodeIndex index) : tree_(&tree), index_(index) {}

  std::string_view tag_name() const;  // lower case
  std::optional<std::string_view> attribute(std::string_view name) const;
  std::vector<Element> children() const;  // element children, in document order
  std::optional<Element> parent() const;
  // The texts below the element in document order: text, whitespace and CDATA nodes alike.
  std::vector<std::string_view> text_nodes() const;

  const Tree& tree() const { return *tree_; }
  NodeIndex index() const { return index_; }

  friend bool operator==(Element a, Element b) { return a.tree_ == b.tree_ && a.index_ == b.index_; }

 private:
  const Tree* tree_;
  NodeIndex index_;
};

// A whole page parsed as an HTML5 parser does. Any bytes are accepted; ill-formed UTF-8
// reads as U+FFFD. Elements nest at most `max_element_depth` deep: deeper markup is attached
// at that depth, so nothing on a page is lost to its nesting. However the markup is shaped,
// the tree holds at most 2 nodes and 2 attributes per byte of page (and a few nodes besides).
class Document {
 public:
  static Document parse(std::string_view html);

  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  ~Document();

  Element root() const;  // the html element
  const Tree& tree() const { return *tree_; }

 private:
  explicit Document(std::unique_ptr<Tree> tree);

  std::unique_ptr<Tree> tree_;
};

}  // namespace tavrell_downloader::web::html
