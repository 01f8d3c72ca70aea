#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "web/html/arena.hpp"
#include "web/html/chunked_vector.hpp"
#include "web/html/class_filter.hpp"
#include "web/html/tag.hpp"

namespace tavrell_downloader::web::html {

// A parsed page flattened into document order, so that a subtree is a range of indices
// and no walk over the page needs recursion.
struct Attribute {
  std::string_view name;  // lower case
  std::string_view value;
};

using NodeIndex = std::uint32_t;
inline constexpr NodeIndex no_node = std::numeric_limits<NodeIndex>::max();

// A page has thousands of nodes and a document keeps them all, so an element's name and a
// text node's text share one field.
struct Node {
  bool is_element = false;
  Tag tag = Tag::Other;                // elements: the tag of `tag_name()`
  ClassFilter class_filter = 0;        // elements: of the class attribute
  NodeIndex parent = no_node;
  NodeIndex previous_element_sibling = no_node;  // elements only
  NodeIndex end = 0;                             // one past the last node of the subtree
  std::string_view name_or_text;
  std::uint32_t first_attribute = 0;  // elements only
  std::uint32_t attribute_count = 0;

  std::string_view tag_name() const { return name_or_text; }  // elements: lower case
  std::string_view text() const { return name_or_text; }      // text nodes
};

struct Tree {
  ChunkedVector<Node> nodes;  // nodes[0] is the root element
  std::vector<Attribute> attributes;
  Arena texts;  // the names, values and texts the nodes point into
  bool quirks_mode = false;
};

}  // namespace tavrell_downloader::web::html

namespace tavrell_downloader::web::html {

// The value of an element's attribute; names compare ASCII case-insensitively.
std::optional<std::string_view> find_attribute(const Tree& tree, NodeIndex element, std::string_view name);

}  // namespace tavrell_downloader::web::html
