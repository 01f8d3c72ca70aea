#include "web/html/flatten.hpp"

#include <vector>

namespace tavrell_downloader::web::html {
namespace {

class Flattener {
 public:
  Flattener(const Dom& dom, Tree& tree) : dom_(dom), tree_(tree) {}

  // An explicit stack instead of recursion, as for every walk over a page.
  void run(DomIndex root) {
    struct Frame {
      DomIndex next_child;
      NodeIndex index;
      NodeIndex last_element_child = no_node;
    };
    std::vector<Frame> stack;
    stack.push_back({dom_[root].first_child, add_element(root, no_node, no_node)});
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next_child == no_dom_node) {
        tree_.nodes[frame.index].end = static_cast<NodeIndex>(tree_.nodes.size());
        stack.pop_back();
        continue;
      }
      const DomIndex child = frame.next_child;
      frame.next_child = dom_[child].next_sibling;
      if (dom_[child].kind == DomKind::Text) {
        add_text(child, frame.index);
      } else if (dom_[child].kind == DomKind::Element) {
        const NodeIndex index = add_element(child, frame.index, frame.last_element_child);
        frame.last_element_child = index;
        stack.push_back({dom_[child].first_child, index});  // invalidates `frame`
      }
    }
  }

 private:
  NodeIndex add_element(DomIndex element, NodeIndex parent, NodeIndex previous) {
    const auto attributes = dom_.attributes(element);
    Node added;
    added.is_element = true;
    added.parent = parent;
    added.previous_element_sibling = previous;
    added.tag = dom_[element].tag;
    added.tag_name = dom_[element].name;
    added.first_attribute = static_cast<std::uint32_t>(tree_.attributes.size());
    added.attribute_count = static_cast<std::uint32_t>(attributes.size());
    for (const DomAttribute& attribute : attributes) tree_.attributes.push_back({attribute.name, attribute.value});
    tree_.nodes.push_back(added);
    return static_cast<NodeIndex>(tree_.nodes.size() - 1);
  }

  void add_text(DomIndex text, NodeIndex parent) {
    Node added;
    added.parent = parent;
    added.text = tree_.texts.copy(dom_.text(text));
    added.end = static_cast<NodeIndex>(tree_.nodes.size() + 1);
    tree_.nodes.push_back(added);
  }

  const Dom& dom_;
  Tree& tree_;
};

}  // namespace

void flatten(const Dom& dom, DomIndex root, Tree& tree) { Flattener(dom, tree).run(root); }

}  // namespace tavrell_downloader::web::html
