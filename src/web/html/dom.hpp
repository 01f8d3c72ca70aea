#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/html/arena.hpp"
#include "web/html/tag.hpp"
#include "web/html/token.hpp"

namespace tavrell_downloader::web::html {

enum class Namespace : std::uint8_t { Html, MathMl, Svg };

enum class DomKind : std::uint8_t { Document, Fragment, Doctype, Element, Text, Comment };

using DomIndex = std::uint32_t;
inline constexpr DomIndex no_dom_node = std::numeric_limits<DomIndex>::max();

struct DomAttribute {
  std::string_view name;  // lower case, as written: "xlink:href", not adjusted for SVG
  std::string_view value;
};

// One node of the tree the parser builds and rearranges while it reads a page.
struct DomNode {
  DomKind kind = DomKind::Element;
  Namespace name_space = Namespace::Html;
  Tag tag = Tag::Other;
  bool html_integration_point = false;  // MathML annotation-xml that holds HTML
  DomIndex parent = no_dom_node;
  DomIndex first_child = no_dom_node;
  DomIndex last_child = no_dom_node;
  DomIndex previous_sibling = no_dom_node;
  DomIndex next_sibling = no_dom_node;
  DomIndex template_contents = no_dom_node;  // HTML template elements only
  std::string_view name{};                   // elements: lower-case local name
  std::uint32_t first_attribute = 0;
  std::uint32_t attribute_count = 0;
  std::uint32_t text = 0;  // texts and comments: their index in the texts
};

struct DomDoctype {
  std::string_view name;
  std::string_view public_identifier;
  std::string_view system_identifier;
};

// The parser's mutable tree: nodes in one vector, linked to parent and siblings by index,
// so that moving a subtree (as misnested markup asks) costs a few index updates. Names and
// attribute values go into the arena given, which may be the finished page's own.
class Dom {
 public:
  // `expected_bytes`: the length of the page, to size the node storage for it.
  Dom(Arena& strings, std::size_t expected_bytes = 0);

  DomIndex create_document();
  DomIndex create_fragment();
  DomIndex create_doctype(const DomDoctype& doctype);
  DomIndex create_element(Namespace name_space, std::string_view name, std::span<const TokenAttribute> attributes);
  // A new element with the same name and attributes as `original`, and no children.
  DomIndex clone_element(DomIndex original);
  DomIndex create_text(std::string_view text);
  DomIndex create_comment(std::string_view text);

  // Inserts `child` into `parent` before `before`, or last when `before` is `no_dom_node`.
  void insert(DomIndex parent, DomIndex child, DomIndex before);
  void detach(DomIndex child);
  void move_children(DomIndex from, DomIndex to);
  void remove_children(DomIndex parent);
  // Appends to `to` a copy of every node below `from`, in the same shape.
  void copy_children(DomIndex from, DomIndex to);
  void append_text(DomIndex text_node, std::string_view text);
  // Adds the attributes the element does not have yet, as a repeated <html> or <body> does.
  void add_missing_attributes(DomIndex element, std::span<const TokenAttribute> attributes);

  const DomNode& operator[](DomIndex index) const { return nodes_[index]; }
  std::span<const DomAttribute> attributes(DomIndex element) const;
  std::string_view text(DomIndex node) const { return texts_[nodes_[node].text]; }
  const DomDoctype& doctype() const { return doctype_; }
  std::size_t size() const { return nodes_.size(); }
  Arena& strings() { return strings_; }

 private:
  DomIndex add(DomNode node);

  Arena& strings_;
  std::vector<DomNode> nodes_;
  std::vector<DomAttribute> attributes_;
  std::vector<std::string> texts_;  // texts grow while adjacent character data is merged
  DomDoctype doctype_;
};

}  // namespace tavrell_downloader::web::html
