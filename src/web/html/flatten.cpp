#include "web/html/flatten.hpp"

#include <vector>

namespace tavrell_downloader::web::html {
namespace {

class Flattener {
 public:
  Flattener(Dom& dom, Tree& tree) : dom_(dom), nodes_(dom.nodes()), tree_(tree) {}

  // An explicit stack instead of recursion, as for every walk over a page.
  void run(DomIndex root) {
    count_reads(root);
    tree_.attributes = dom_.take_attributes();
    struct Frame {
      DomIndex next_child;
      NodeIndex index;
      NodeIndex last_element_child = no_node;
    };
    std::vector<Frame> stack;
    stack.push_back({dom_[root].first_child, add_element(root, no_node, no_node)});
    read(root);
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next_child == no_dom_node) {
        tree_.nodes[frame.index].end = static_cast<NodeIndex>(tree_.nodes.size());
        stack.pop_back();
        continue;
      }
      const DomIndex child = frame.next_child;
      const DomNode& node = dom_[child];
      frame.next_child = node.next_sibling;
      if (node.kind == DomKind::Text) {
        add_text(child, frame.index);
      } else if (node.kind == DomKind::Element) {
        const NodeIndex index = add_element(child, frame.index, frame.last_element_child);
        frame.last_element_child = index;
        stack.push_back({node.first_child, index});  // invalidates `frame`
      }
      read(child);
    }
  }

 private:
  // Counts, per chunk of the DOM's nodes, the nodes the walk in `run` will read.
  void count_reads(DomIndex root) {
    unread_.assign(nodes_.chunk_count(), 0);
    ++unread_[nodes_.chunk_of(root)];
    std::vector<DomIndex> elements{root};
    while (!elements.empty()) {
      const DomIndex element = elements.back();
      elements.pop_back();
      for (DomIndex child = dom_[element].first_child; child != no_dom_node; child = dom_[child].next_sibling) {
        ++unread_[nodes_.chunk_of(child)];
        if (dom_[child].kind == DomKind::Element) elements.push_back(child);
      }
    }
  }

  // The walk is done with `node`: its chunk goes once every node the walk reads in it is read.
  void read(DomIndex node) {
    const std::size_t chunk = nodes_.chunk_of(node);
    if (--unread_[chunk] == 0) nodes_.release_chunk(chunk);
  }

  NodeIndex add_element(DomIndex element, NodeIndex parent, NodeIndex previous) {
    const DomNode& node = dom_[element];
    tree_.nodes.push_back({.is_element = true,
                           .tag = node.tag,
                           .class_filter = class_filter_of(node),
                           .parent = parent,
                           .previous_element_sibling = previous,
                           .name_or_text = node.name(),
                           .first_attribute = node.first_attribute,
                           .attribute_count = node.attribute_count});
    return static_cast<NodeIndex>(tree_.nodes.size() - 1);
  }

  ClassFilter class_filter_of(const DomNode& element) const {
    for (std::uint32_t i = 0; i < element.attribute_count; ++i) {
      const Attribute& attribute = tree_.attributes[element.first_attribute + i];
      if (attribute.name == "class") return class_filter(attribute.value);
    }
    return 0;
  }

  void add_text(DomIndex text, NodeIndex parent) {
    tree_.nodes.push_back({.parent = parent,
                           .end = static_cast<NodeIndex>(tree_.nodes.size() + 1),
                           .name_or_text = dom_.text(text)});
  }

  Dom& dom_;
  ChunkedVector<DomNode>& nodes_;
  Tree& tree_;
  std::vector<std::uint32_t> unread_;
};

}  // namespace

void flatten(Dom& dom, DomIndex root, Tree& tree) { Flattener(dom, tree).run(root); }

}  // namespace tavrell_downloader::web::html
