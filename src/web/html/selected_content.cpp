#include "web/html/selected_content.hpp"

#include <algorithm>

namespace tavrell_downloader::web::html {

DomIndex SelectedContent::enclosing_select(DomIndex node) const {
  for (DomIndex ancestor = dom_[node].parent; ancestor != no_dom_node; ancestor = dom_[ancestor].parent) {
    const DomNode& candidate = dom_[ancestor];
    if (candidate.kind != DomKind::Element || candidate.name_space != Namespace::Html) continue;
    if (candidate.tag == Tag::Select) return ancestor;
  }
  return no_dom_node;
}

bool SelectedContent::is_inclusive_ancestor(DomIndex ancestor, DomIndex node) const {
  for (; node != no_dom_node; node = dom_[node].parent) {
    if (node == ancestor) return true;
  }
  return false;
}

void SelectedContent::element_inserted(DomIndex element) {
  const DomNode& node = dom_[element];
  if (node.name_space != Namespace::Html) return;
  const bool option = node.tag == Tag::Option;
  if (!option && node.name() != "selectedcontent") return;
  const DomIndex select = enclosing_select(element);
  if (select == no_dom_node) return;
  Select& known = selects_[select];
  if (!option) {
    if (known.selected_content == no_dom_node) known.selected_content = element;
    return;
  }
  if (known.first_option == no_dom_node) known.first_option = element;
  const auto attributes = dom_.attributes(element);
  if (std::any_of(attributes.begin(), attributes.end(),
                  [](const Attribute& attribute) { return attribute.name == "selected"; })) {
    known.last_selected_option = element;
  }
}

void SelectedContent::option_closed(DomIndex option) {
  if (selects_.empty()) return;
  const DomIndex select = enclosing_select(option);
  const auto found = selects_.find(select);
  if (found == selects_.end() || found->second.selected_content == no_dom_node) return;
  const Select& known = found->second;
  const DomIndex chosen = known.last_selected_option != no_dom_node ? known.last_selected_option : known.first_option;
  const auto attributes = dom_.attributes(select);
  const bool multiple = std::any_of(attributes.begin(), attributes.end(),
                                    [](const Attribute& attribute) { return attribute.name == "multiple"; });
  if (chosen != option || multiple) return;
  // Markup can put one inside the other; copying then would feed on its own output.
  if (is_inclusive_ancestor(option, known.selected_content) || is_inclusive_ancestor(known.selected_content, option)) {
    return;
  }
  dom_.remove_children(known.selected_content);
  if (copies_.take(dom_.descendant_count(option))) dom_.copy_children(option, known.selected_content);
}

}  // namespace tavrell_downloader::web::html
