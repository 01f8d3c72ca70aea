#include "web/html/document.hpp"

#include "text/utf8.hpp"
#include "web/html/dom.hpp"
#include "web/html/flatten.hpp"
#include "web/html/tree_builder.hpp"

namespace tavrell_downloader::web::html {
namespace {

// The document's element child: the parser always creates one, even for empty input.
DomIndex root_element(const Dom& dom, DomIndex document) {
  DomIndex child = dom[document].first_child;
  while (dom[child].kind != DomKind::Element) child = dom[child].next_sibling;
  return child;
}

}  // namespace

std::string_view Element::tag_name() const { return tree_->nodes[index_].tag_name(); }

std::optional<std::string_view> Element::attribute(std::string_view name) const {
  return find_attribute(*tree_, index_, name);
}

std::vector<Element> Element::children() const {
  std::vector<Element> result;
  const NodeIndex end = tree_->nodes[index_].end;
  for (NodeIndex i = index_ + 1; i < end; i = tree_->nodes[i].end) {
    if (tree_->nodes[i].is_element) result.emplace_back(*tree_, i);
  }
  return result;
}

std::optional<Element> Element::parent() const {
  const NodeIndex parent = tree_->nodes[index_].parent;
  if (parent == no_node) return std::nullopt;
  return Element(*tree_, parent);
}

std::vector<std::string_view> Element::text_nodes() const {
  std::vector<std::string_view> result;
  const NodeIndex end = tree_->nodes[index_].end;
  for (NodeIndex i = index_ + 1; i < end; ++i) {
    if (!tree_->nodes[i].is_element) result.push_back(tree_->nodes[i].text());
  }
  return result;
}

Document Document::parse(std::string_view html) {
  // The parser reads UTF-8. Bytes that are not (which a decoded body never holds) read as
  // U+FFFD, as a browser's decoder would have left them.
  if (!text::is_valid_utf8(html)) return parse(text::to_valid_utf8(html));
  auto tree = std::make_unique<Tree>();
  // The names, attribute values and texts a page keeps are some share of its markup, so a
  // small page's strings fit a block of its own size.
  tree->texts.reserve(html.size());
  // Names, attribute values and texts go straight into the page's own arena, so the
  // finished tree points at them instead of copying them a second time.
  Dom dom(tree->texts);
  const ParsedHtml parsed = parse_html(html, dom);
  tree->quirks_mode = parsed.quirks_mode;
  flatten(dom, root_element(dom, parsed.root), *tree);
  return Document(std::move(tree));
}

Document::Document(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Element Document::root() const { return Element(*tree_, 0); }

}  // namespace tavrell_downloader::web::html
