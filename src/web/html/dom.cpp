#include "web/html/dom.hpp"

#include <algorithm>
#include <utility>

namespace tavrell_downloader::web::html {

Dom::Dom(Arena& strings, std::size_t expected_bytes) : strings_(strings) {
  // Pages have about one node per 20 to 40 bytes of markup; this saves most regrowth.
  nodes_.reserve(expected_bytes / 24);
}

DomIndex Dom::add(DomNode node) {
  nodes_.push_back(node);
  return static_cast<DomIndex>(nodes_.size() - 1);
}


DomIndex Dom::create_document() { return add({.kind = DomKind::Document}); }

DomIndex Dom::create_fragment() { return add({.kind = DomKind::Fragment}); }

DomIndex Dom::create_doctype(const DomDoctype& doctype) {
  doctype_ = {strings_.copy(doctype.name), strings_.copy(doctype.public_identifier),
              strings_.copy(doctype.system_identifier)};
  return add({.kind = DomKind::Doctype});
}

DomIndex Dom::create_element(Namespace name_space, std::string_view name,
                             std::span<const TokenAttribute> attributes) {
  const Tag tag = tag_from_name(name);
  // Known tag names are static strings already; only unknown ones need a copy.
  DomNode node{.name_space = name_space, .tag = tag, .name = tag == Tag::Other ? strings_.copy(name) : tag_name(tag)};
  node.first_attribute = static_cast<std::uint32_t>(attributes_.size());
  node.attribute_count = static_cast<std::uint32_t>(attributes.size());
  for (const TokenAttribute& attribute : attributes) {
    attributes_.push_back({strings_.copy(attribute.name), strings_.copy(attribute.value)});
  }
  const DomIndex element = add(node);
  // A template's children live apart from the page, in a fragment of their own.
  if (name_space == Namespace::Html && node.tag == Tag::Template) nodes_[element].template_contents = create_fragment();
  return element;
}

DomIndex Dom::clone_element(DomIndex original) {
  DomNode node = nodes_[original];
  node.parent = node.first_child = node.last_child = no_dom_node;
  node.previous_sibling = node.next_sibling = no_dom_node;
  // The clone shares the attribute range: attributes are never changed in place.
  return add(node);
}

DomIndex Dom::create_text(std::string_view text) {
  texts_.emplace_back(text);
  return add({.kind = DomKind::Text, .text = static_cast<std::uint32_t>(texts_.size() - 1)});
}

DomIndex Dom::create_comment(std::string_view text) {
  texts_.emplace_back(text);
  return add({.kind = DomKind::Comment, .text = static_cast<std::uint32_t>(texts_.size() - 1)});
}

void Dom::insert(DomIndex parent, DomIndex child, DomIndex before) {
  DomNode& node = nodes_[child];
  node.parent = parent;
  node.next_sibling = before;
  DomIndex& previous_link = before == no_dom_node ? nodes_[parent].last_child : nodes_[before].previous_sibling;
  node.previous_sibling = previous_link;
  previous_link = child;
  if (node.previous_sibling == no_dom_node) {
    nodes_[parent].first_child = child;
  } else {
    nodes_[node.previous_sibling].next_sibling = child;
  }
}

void Dom::detach(DomIndex child) {
  DomNode& node = nodes_[child];
  if (node.parent == no_dom_node) return;
  DomNode& parent = nodes_[node.parent];
  (node.previous_sibling == no_dom_node ? parent.first_child : nodes_[node.previous_sibling].next_sibling) =
      node.next_sibling;
  (node.next_sibling == no_dom_node ? parent.last_child : nodes_[node.next_sibling].previous_sibling) =
      node.previous_sibling;
  node.parent = node.previous_sibling = node.next_sibling = no_dom_node;
}

void Dom::move_children(DomIndex from, DomIndex to) {
  while (nodes_[from].first_child != no_dom_node) {
    const DomIndex child = nodes_[from].first_child;
    detach(child);
    insert(to, child, no_dom_node);
  }
}

void Dom::remove_children(DomIndex parent) {
  while (nodes_[parent].first_child != no_dom_node) detach(nodes_[parent].first_child);
}

void Dom::copy_children(DomIndex from, DomIndex to) {
  // Pairs of (original parent, its copy) still to fill: no recursion on deep markup.
  std::vector<std::pair<DomIndex, DomIndex>> pending{{from, to}};
  while (!pending.empty()) {
    const auto [original, copy] = pending.back();
    pending.pop_back();
    for (DomIndex child = nodes_[original].first_child; child != no_dom_node; child = nodes_[child].next_sibling) {
      DomIndex child_copy = no_dom_node;
      switch (nodes_[child].kind) {
        case DomKind::Element:
          child_copy = clone_element(child);
          pending.emplace_back(child, child_copy);
          break;
        // Copies first: creating a node may move the texts.
        case DomKind::Text: child_copy = create_text(std::string(texts_[nodes_[child].text])); break;
        case DomKind::Comment: child_copy = create_comment(std::string(texts_[nodes_[child].text])); break;
        default: continue;
      }
      insert(copy, child_copy, no_dom_node);
    }
  }
}

void Dom::append_text(DomIndex text_node, std::string_view text) { texts_[nodes_[text_node].text] += text; }

void Dom::add_missing_attributes(DomIndex element, std::span<const TokenAttribute> attributes) {
  std::vector<DomAttribute> merged(attributes_.begin() + nodes_[element].first_attribute,
                                   attributes_.begin() + nodes_[element].first_attribute +
                                       nodes_[element].attribute_count);
  const std::size_t had = merged.size();
  for (const TokenAttribute& attribute : attributes) {
    const bool present = std::any_of(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(had),
                                     [&](const DomAttribute& old) { return old.name == attribute.name; });
    if (!present) merged.push_back({strings_.copy(attribute.name), strings_.copy(attribute.value)});
  }
  if (merged.size() == had) return;
  nodes_[element].first_attribute = static_cast<std::uint32_t>(attributes_.size());
  nodes_[element].attribute_count = static_cast<std::uint32_t>(merged.size());
  attributes_.insert(attributes_.end(), merged.begin(), merged.end());
}

std::span<const DomAttribute> Dom::attributes(DomIndex element) const {
  const DomNode& node = nodes_[element];
  return {attributes_.data() + node.first_attribute, node.attribute_count};
}

}  // namespace tavrell_downloader::web::html
