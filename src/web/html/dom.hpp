#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "web/html/arena.hpp"
#include "web/html/chunked_vector.hpp"
#include "web/html/tag.hpp"
#include "web/html/token.hpp"
#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

enum class Namespace : std::uint8_t { Html, MathMl, Svg };

enum class DomKind : std::uint8_t { Document, Fragment, Doctype, Element, Text, Comment };

using DomIndex = std::uint32_t;
inline constexpr DomIndex no_dom_node = std::numeric_limits<DomIndex>::max();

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
  std::string_view name_or_text{};   // elements: lower-case local name; texts and comments: text
  std::uint32_t first_attribute = 0;  // attribute names are lower case, as written: "xlink:href"
  std::uint32_t attribute_count = 0;

  std::string_view name() const { return name_or_text; }
};

struct DomDoctype {
  std::string_view name;
  std::string_view public_identifier;
  std::string_view system_identifier;
};

// The parser's mutable tree: nodes linked to parent and siblings by index, so that moving a
// subtree (as misnested markup asks) costs a few index updates. Names, attribute values and
// texts go into the arena given, which may be the finished page's own; comments and the
// DOCTYPE, which a finished page leaves out, into the tree's own.
class Dom {
 public:
  explicit Dom(Arena& strings);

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
  // The nodes below `element`: as many as `copy_children` makes.
  std::size_t descendant_count(DomIndex element) const;
  void append_text(DomIndex text_node, std::string_view text);
  // Adds the attributes the element does not have yet, as a repeated <html> or <body> does.
  void add_missing_attributes(DomIndex element, std::span<const TokenAttribute> attributes);

  const DomNode& operator[](DomIndex index) const { return nodes_[index]; }
  std::span<const Attribute> attributes(DomIndex element) const;
  std::string_view text(DomIndex node) const { return nodes_[node].name_or_text; }
  // The fragment that holds an HTML template element's children.
  DomIndex template_contents(DomIndex element) const;
  const DomDoctype& doctype() const { return doctype_; }
  std::size_t size() const { return nodes_.size(); }

  // For the copy into a finished page: every element's attributes, by the element's
  // `first_attribute` and `attribute_count`, and the node storage to give back as it is read.
  std::vector<Attribute> take_attributes() { return std::move(attributes_); }
  ChunkedVector<DomNode>& nodes() { return nodes_; }

 private:
  // The <html> or <body> a repeated tag adds attributes to: the room `attributes_` holds for
  // its attributes, and their names, so that each tag costs as much as its own attributes.
  struct GrownAttributes {
    std::size_t room = 0;
    std::unordered_set<std::string_view> names;
  };

  DomIndex add(const DomNode& node);

  Arena& strings_;
  Arena own_strings_;
  ChunkedVector<DomNode> nodes_;
  std::vector<Attribute> attributes_;
  DomDoctype doctype_;
  // Rare enough to keep beside the nodes rather than in each: templates, texts that have
  // grown, with the room the arena holds for them, and elements whose attributes have grown.
  std::unordered_map<DomIndex, DomIndex> template_contents_;
  std::unordered_map<DomIndex, std::size_t> text_room_;
  std::unordered_map<DomIndex, GrownAttributes> grown_attributes_;
};

}  // namespace tavrell_downloader::web::html
