#include "web/html/dom.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrell_downloader::web::html {

Dom::Dom(Arena& strings) : strings_(strings) {
  // Most pages hold a DOCTYPE and a few comments, if any.
  own_strings_.reserve(1024);
}

DomIndex Dom::add(const DomNode& node) {
  nodes_.push_back(node);
  return static_cast<DomIndex>(nodes_.size() - 1);
}

DomIndex Dom::create_document() { return add({.kind = DomKind::Document}); }

DomIndex Dom::create_fragment() { return add({.kind = DomKind::Fragment}); }

DomIndex Dom::create_doctype(const DomDoctype& doctype) {
  doctype_ = {own_strings_.copy(doctype.name), own_strings_.copy(doctype.public_identifier),
              own_strings_.copy(doctype.system_identifier)};
  return add({.kind = DomKind::Doctype});
}

DomIndex Dom::create_element(Namespace name_space, std::string_view name,
                             std::span<const TokenAttribute> attributes) {
  const Tag tag = tag_from_name(name);
  // Known tag names are static strings already; only unknown ones need a copy.
  DomNode node{.name_space = name_space,
               .tag = tag,
               .name_or_text = tag == Tag::Other ? strings_.copy(name) : tag_name(tag)};
  node.first_attribute = static_cast<std::uint32_t>(attributes_.size());
  node.attribute_count = static_cast<std::uint32_t>(attributes.size());
  for (const TokenAttribute& attribute : attributes) {
    attributes_.push_back({strings_.copy(attribute.name), strings_.copy(attribute.value)});
  }
  const DomIndex element = add(node);
  // A template's children live apart from the page, in a fragment of their own.
  if (name_space == Namespace::Html && node.tag == Tag::Template) template_contents_[element] = create_fragment();
  return element;
}

DomIndex Dom::clone_element(DomIndex original) {
  DomNode node = nodes_[original];
  node.parent = node.first_child = node.last_child = no_dom_node;
  node.previous_sibling = node.next_sibling = no_dom_node;
  // The clone shares the attribute range: attributes are never changed in place.
  const DomIndex clone = add(node);
  if (const auto contents = template_contents_.find(original); contents != template_contents_.end()) {
    template_contents_[clone] = contents->second;
  }
  return clone;
}

DomIndex Dom::template_contents(DomIndex element) const {
  const auto contents = template_contents_.find(element);
  return contents == template_contents_.end() ? no_dom_node : contents->second;
}

DomIndex Dom::create_text(std::string_view text) {
  return add({.kind = DomKind::Text, .name_or_text = strings_.copy(text)});
}

DomIndex Dom::create_comment(std::string_view text) {
  return add({.kind = DomKind::Comment, .name_or_text = own_strings_.copy(text)});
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
        case DomKind::Text: child_copy = create_text(text(child)); break;
        case DomKind::Comment: child_copy = create_comment(text(child)); break;
        default: continue;
      }
      insert(copy, child_copy, no_dom_node);
    }
  }
}

std::size_t Dom::descendant_count(DomIndex element) const {
  // A walk in document order by the links, without a stack: up until a next sibling, then on.
  std::size_t count = 0;
  DomIndex node = nodes_[element].first_child;
  while (node != no_dom_node) {
    ++count;
    if (nodes_[node].first_child != no_dom_node) {
      node = nodes_[node].first_child;
      continue;
    }
    while (node != element && nodes_[node].next_sibling == no_dom_node) node = nodes_[node].parent;
    node = node == element ? no_dom_node : nodes_[node].next_sibling;
  }
  return count;
}

void Dom::append_text(DomIndex text_node, std::string_view more) {
  DomNode& node = nodes_[text_node];
  const std::string_view text = node.name_or_text;
  const std::size_t size = text.size() + more.size();
  std::size_t& room_held = text_room_.try_emplace(text_node, text.size()).first->second;
  if (size > room_held) {
    // Room for twice the text keeps many appends to one text linear: text foster-parented
    // out of a table gathers before it piece by piece, between other nodes' strings.
    const std::span<char> room = strings_.allocate(std::max(size, 2 * text.size()));
    if (!text.empty()) std::memcpy(room.data(), text.data(), text.size());
    node.name_or_text = {room.data(), text.size()};
    room_held = room.size();
  }
  // The text lives in the arena, which is writable memory of ours; only the view is const.
  std::memcpy(const_cast<char*>(node.name_or_text.data()) + text.size(), more.data(), more.size());
  node.name_or_text = {node.name_or_text.data(), size};
}

void Dom::add_missing_attributes(DomIndex element, std::span<const TokenAttribute> attributes) {
  DomNode& node = nodes_[element];
  auto [grown, first_time] = grown_attributes_.try_emplace(element);
  GrownAttributes& known = grown->second;
  if (first_time) {
    known.room = node.attribute_count;
    for (const Attribute& attribute : this->attributes(element)) known.names.insert(attribute.name);
  }
  std::vector<Attribute> missing;
  for (const TokenAttribute& attribute : attributes) {
    if (known.names.contains(attribute.name)) continue;
    missing.push_back({strings_.copy(attribute.name), strings_.copy(attribute.value)});
    known.names.insert(missing.back().name);
  }
  if (missing.empty()) return;
  const std::size_t size = node.attribute_count + missing.size();
  if (size > known.room) {
    // An element's attributes lie side by side, so more of them move to the end, with room
    // for twice as many: a page repeating <html> with one new attribute each time would
    // otherwise copy all the earlier ones every time, and take gigabytes for a megabyte.
    const std::size_t room = std::max(size, 2 * static_cast<std::size_t>(node.attribute_count));
    const std::size_t first = attributes_.size();
    attributes_.resize(first + room);
    std::copy_n(attributes_.begin() + node.first_attribute, node.attribute_count, attributes_.begin() + first);
    node.first_attribute = static_cast<std::uint32_t>(first);
    known.room = room;
  }
  std::copy(missing.begin(), missing.end(), attributes_.begin() + node.first_attribute + node.attribute_count);
  node.attribute_count = static_cast<std::uint32_t>(size);
}

std::span<const Attribute> Dom::attributes(DomIndex element) const {
  const DomNode& node = nodes_[element];
  return {attributes_.data() + node.first_attribute, node.attribute_count};
}

}  // namespace tavrell_downloader::web::html
