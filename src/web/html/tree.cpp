#include "web/html/tree.hpp"

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {

std::optional<std::string_view> find_attribute(const Tree& tree, NodeIndex element, std::string_view name) {
  const Node& node = tree.nodes[element];
  for (std::uint32_t i = 0; i < node.attribute_count; ++i) {
    const Attribute& attribute = tree.attributes[node.first_attribute + i];
    if (ascii_equal_ignoring_case(attribute.name, name)) return attribute.value;
  }
  return std::nullopt;
}

}  // namespace tavrell_downloader::web::html
