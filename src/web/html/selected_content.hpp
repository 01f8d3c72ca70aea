#pragma once

#include <unordered_map>

#include "web/html/copy_allowance.hpp"
#include "web/html/dom.hpp"

namespace tavrell_downloader::web::html {

// A <select> may show its chosen option's content in a <selectedcontent> element: when the
// parser closes the chosen option, its children are copied there. The chosen option is the
// last one with a "selected" attribute, or else the first. What is known of each select is
// noted as its parts are inserted, so closing an option costs a walk up its ancestors only.
// The copy draws on the parse's allowance of copies; past it, the selectedcontent stays empty.
class SelectedContent {
 public:
  SelectedContent(Dom& dom, CopyAllowance& copies) : dom_(dom), copies_(copies) {}

  void element_inserted(DomIndex element);
  void option_closed(DomIndex option);

 private:
  struct Select {
    DomIndex selected_content = no_dom_node;
    DomIndex first_option = no_dom_node;
    DomIndex last_selected_option = no_dom_node;
  };

  DomIndex enclosing_select(DomIndex node) const;
  bool is_inclusive_ancestor(DomIndex ancestor, DomIndex node) const;

  Dom& dom_;
  CopyAllowance& copies_;
  std::unordered_map<DomIndex, Select> selects_;
};

}  // namespace tavrell_downloader::web::html
