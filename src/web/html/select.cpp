#include "web/html/select.hpp"

#include "web/html/matcher.hpp"

namespace tavrell_downloader::web::html {
namespace {

// The elements in [begin, end) that match, in document order, at most `limit` of them.
std::vector<Element> collect(const Tree& tree, NodeIndex scope, NodeIndex begin, NodeIndex end,
                             const Selector& selector, std::size_t limit) {
  std::vector<Element> found;
  Matcher matcher(tree, scope);
  for (NodeIndex i = begin; i < end && found.size() < limit; ++i) {
    if (tree.nodes[i].is_element && matcher.matches(selector.list(), i)) found.emplace_back(tree, i);
  }
  return found;
}

std::vector<Element> collect_in_document(const Document& document, const Selector& selector,
                                         std::size_t limit) {
  const Tree& tree = document.tree();
  return collect(tree, 0, 0, static_cast<NodeIndex>(tree.nodes.size()), selector, limit);
}

std::vector<Element> collect_below(Element scope, const Selector& selector, std::size_t limit) {
  const Tree& tree = scope.tree();
  return collect(tree, scope.index(), scope.index() + 1, tree.nodes[scope.index()].end, selector, limit);
}

std::optional<Element> first_of(const std::vector<Element>& elements) {
  if (elements.empty()) return std::nullopt;
  return elements.front();
}

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

}  // namespace

std::vector<Element> select_all(const Document& document, const Selector& selector) {
  return collect_in_document(document, selector, unlimited);
}

std::vector<Element> select_all(Element scope, const Selector& selector) {
  return collect_below(scope, selector, unlimited);
}

std::optional<Element> select_first(const Document& document, const Selector& selector) {
  return first_of(collect_in_document(document, selector, 1));
}

std::optional<Element> select_first(Element scope, const Selector& selector) {
  return first_of(collect_below(scope, selector, 1));
}

bool matches(Element element, const Selector& selector) {
  return Matcher(element.tree(), element.index()).matches(selector.list(), element.index());
}

}  // namespace tavrell_downloader::web::html
