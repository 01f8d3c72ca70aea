#include "web/html/select.hpp"

#include "web/html/matcher.hpp"

namespace tavrell_downloader::web::html {
namespace {

// The elements below `scope` (or in the whole document, when `scope` is the document's
// root and `whole_document` is set) in document order, with the matcher for their query.
class Candidates {
 public:
  Candidates(const Tree& tree, NodeIndex scope, bool whole_document, const Selector& selector)
      : tree_(tree),
        selector_(selector),
        matcher_(tree, scope),
        next_(whole_document ? scope : scope + 1),
        end_(whole_document ? static_cast<NodeIndex>(tree.nodes.size()) : tree.nodes[scope].end) {}

  // The next element that matches, if any is left.
  std::optional<Element> next_match() {
    for (; next_ < end_; ++next_) {
      if (tree_.nodes[next_].is_element && matcher_.matches(selector_.list(), next_)) return Element(tree_, next_++);
    }
    return std::nullopt;
  }

 private:
  const Tree& tree_;
  const Selector& selector_;
  Matcher matcher_;
  NodeIndex next_;
  NodeIndex end_;
};

Candidates in_document(const Document& document, const Selector& selector) {
  return Candidates(document.tree(), 0, true, selector);
}

Candidates below(Element scope, const Selector& selector) {
  return Candidates(scope.tree(), scope.index(), false, selector);
}

std::vector<Element> every_match(Candidates candidates) {
  std::vector<Element> found;
  while (const auto element = candidates.next_match()) found.push_back(*element);
  return found;
}

}  // namespace

std::vector<Element> select_all(const Document& document, const Selector& selector) {
  return every_match(in_document(document, selector));
}

std::vector<Element> select_all(Element scope, const Selector& selector) {
  return every_match(below(scope, selector));
}

std::optional<Element> select_first(const Document& document, const Selector& selector) {
  return in_document(document, selector).next_match();
}

std::optional<Element> select_first(Element scope, const Selector& selector) {
  return below(scope, selector).next_match();
}

bool matches(Element element, const Selector& selector) {
  return Matcher(element.tree(), element.index()).matches(selector.list(), element.index());
}

}  // namespace tavrell_downloader::web::html
