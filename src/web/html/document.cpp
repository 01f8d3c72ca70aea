#include "web/html/document.hpp"

#include <gumbo.h>

#include <algorithm>
#include <string>

#include "web/ascii.hpp"
#include "web/html/gumbo_parse.hpp"
#include "web/html/nesting_limit.hpp"

namespace tavrell_downloader::web::html {
namespace {

std::string_view view(const char* text) { return text == nullptr ? std::string_view() : text; }

std::string_view view(const GumboStringPiece& piece) { return {piece.data, piece.length}; }

class TreeBuilder {
 public:
  explicit TreeBuilder(Tree& tree) : tree_(tree) {}

  // Walks the parser's tree with an explicit stack: pages can nest deeper than the call
  // stack could follow.
  void build(const GumboNode& root) {
    struct Frame {
      const GumboNode* node;
      NodeIndex index;
      unsigned next_child = 0;
      NodeIndex last_element_child = no_node;
    };
    std::vector<Frame> stack;
    stack.push_back({&root, add_element(root, no_node, no_node)});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      const GumboVector& children = child_nodes(*frame.node);
      if (frame.next_child == children.length) {
        tree_.nodes[frame.index].end = static_cast<NodeIndex>(tree_.nodes.size());
        stack.pop_back();
        continue;
      }
      const auto& child = *static_cast<const GumboNode*>(children.data[frame.next_child++]);
      switch (child.type) {
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
          const NodeIndex index = add_element(child, frame.index, frame.last_element_child);
          frame.last_element_child = index;
          stack.push_back({&child, index});  // invalidates `frame`
          break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA:
          add_text(child, frame.index);
          break;
        default:
          break;
      }
    }
  }

 private:
  // A template's contents belong to a fragment of their own, not to the page: selectors
  // and texts do not see them.
  static const GumboVector& child_nodes(const GumboNode& node) {
    static const GumboVector none = {nullptr, 0, 0};
    return node.type == GUMBO_NODE_ELEMENT ? node.v.element.children : none;
  }

  NodeIndex add_element(const GumboNode& node, NodeIndex parent, NodeIndex previous) {
    const GumboElement& element = node.v.element;
    Node added;
    added.is_element = true;
    added.parent = parent;
    added.previous_element_sibling = previous;
    added.tag_name = tag_name(element);
    added.first_attribute = static_cast<std::uint32_t>(tree_.attributes.size());
    added.attribute_count = element.attributes.length;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
      const auto& attribute = *static_cast<const GumboAttribute*>(element.attributes.data[i]);
      tree_.attributes.push_back(
          {tree_.texts.copy(view(attribute.name)), tree_.texts.copy(view(attribute.value))});
    }
    tree_.nodes.push_back(added);
    return static_cast<NodeIndex>(tree_.nodes.size() - 1);
  }

  void add_text(const GumboNode& node, NodeIndex parent) {
    Node added;
    added.parent = parent;
    added.text = tree_.texts.copy(view(node.v.text.text));
    added.end = static_cast<NodeIndex>(tree_.nodes.size() + 1);
    tree_.nodes.push_back(added);
  }

  std::string_view tag_name(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    std::string name(view(original));
    std::transform(name.begin(), name.end(), name.begin(), ascii_lower);
    return tree_.texts.copy(name);
  }

  Tree& tree_;
};

}  // namespace

std::string_view Element::tag_name() const { return tree_->nodes[index_].tag_name; }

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
    if (!tree_->nodes[i].is_element) result.push_back(tree_->nodes[i].text);
  }
  return result;
}

Document Document::parse(std::string_view html) {
  const std::string_view parsed = html.substr(0, nesting_limited_length(html));
  // The parser's output takes several times the page's size; the tree keeps copies of what
  // it needs so that the output can go right away.
  const GumboParse parse(parsed);
  auto tree = std::make_unique<Tree>();
  // Pages have about one node per 20 to 40 bytes of markup; this saves most regrowth.
  tree->nodes.reserve(parsed.size() / 24);
  const GumboOutput& output = parse.output();
  tree->quirks_mode = output.document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;
  TreeBuilder(*tree).build(*output.root);
  return Document(std::move(tree));
}

Document::Document(std::unique_ptr<Tree> tree) : tree_(std::move(tree)) {}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Element Document::root() const { return Element(*tree_, 0); }

}  // namespace tavrell_downloader::web::html
