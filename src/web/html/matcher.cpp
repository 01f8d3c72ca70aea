#include "web/html/matcher.hpp"

#include <span>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {
namespace {

bool names_equal(std::string_view a, std::string_view b, bool ignore_case) {
  return ignore_case ? ascii_equal_ignoring_case(a, b) : a == b;
}

bool has_class(std::string_view classes, std::string_view name, bool ignore_case) {
  if (name.empty()) return false;
  if (!ignore_case) {
    // Most elements have no class by this name at all: one search rejects them without
    // splitting the list.
    for (std::size_t at = classes.find(name); at != std::string_view::npos; at = classes.find(name, at + 1)) {
      const std::size_t end = at + name.size();
      if ((at == 0 || is_ascii_whitespace(classes[at - 1])) &&
          (end == classes.size() || is_ascii_whitespace(classes[end]))) {
        return true;
      }
    }
    return false;
  }
  std::size_t position = 0;
  while (position < classes.size()) {
    while (position < classes.size() && is_ascii_whitespace(classes[position])) ++position;
    std::size_t end = position;
    while (end < classes.size() && !is_ascii_whitespace(classes[end])) ++end;
    if (end > position && ascii_equal_ignoring_case(classes.substr(position, end - position), name)) return true;
    position = end;
  }
  return false;
}

// Selector names and the tree's attribute names are both lower case, so bytes compare
// without folding case letter by letter.
std::optional<std::string_view> attribute_value(const Tree& tree, NodeIndex element,
                                                std::string_view lower_case_name) {
  const Node& node = tree.nodes[element];
  for (const Attribute& attribute : std::span(tree.attributes).subspan(node.first_attribute, node.attribute_count)) {
    if (attribute.name == lower_case_name) return attribute.value;
  }
  return std::nullopt;
}

// Known tag names map one to one onto tags, so only unknown names need their spelling compared.
bool has_type(const Node& node, const CompoundSelector& compound) {
  if (compound.tag != Tag::Other) return node.tag == compound.tag;
  return node.tag == Tag::Other && node.tag_name() == compound.type;
}

}  // namespace

bool Matcher::matches(const SelectorList& list, NodeIndex element) {
  for (const ComplexSelector& complex : list) {
    if (matches_up_to(complex, complex.compounds.size() - 1, element)) return true;
  }
  return false;
}

bool Matcher::matches_up_to(const ComplexSelector& complex, std::size_t last, NodeIndex element) {
  if (!matches_compound(complex.compounds[last], element)) return false;
  if (last == 0) return true;
  const Node& node = tree_.nodes[element];
  const std::size_t previous = last - 1;
  switch (complex.combinators[previous]) {
    case Combinator::Child:
      return node.parent != no_node && matches_remembered(complex, previous, node.parent);
    case Combinator::Descendant:
      return node.parent != no_node && matches_along(complex, previous, node.parent, Relation::Ancestor);
    case Combinator::NextSibling:
      return node.previous_element_sibling != no_node &&
             matches_remembered(complex, previous, node.previous_element_sibling);
    case Combinator::SubsequentSibling:
      return node.previous_element_sibling != no_node &&
             matches_along(complex, previous, node.previous_element_sibling, Relation::PreviousSibling);
  }
  return false;
}

std::size_t Matcher::MemoKeyHash::operator()(const MemoKey& key) const {
  const std::size_t compound = std::hash<const void*>()(key.compound);
  return compound ^ (std::size_t{key.element} * 0x9E3779B97F4A7C15ull) ^ static_cast<std::size_t>(key.relation);
}

bool Matcher::matches_remembered(const ComplexSelector& complex, std::size_t index, NodeIndex element) {
  const MemoKey key{&complex.compounds[index], element, Relation::Self};
  if (const auto known = memo_.find(key); known != memo_.end()) return known->second;
  const bool matched = matches_up_to(complex, index, element);
  memo_.emplace(key, matched);
  return matched;
}

bool Matcher::matches_along(const ComplexSelector& complex, std::size_t index, NodeIndex start,
                            Relation relation) {
  // The answer for a node holds for the node itself and everything further along its chain,
  // so one walk fills in every node it passes.
  const CompoundSelector* compound = &complex.compounds[index];
  std::vector<NodeIndex> passed;
  bool found = false;
  for (NodeIndex node = start; node != no_node;
       node = relation == Relation::Ancestor ? tree_.nodes[node].parent
                                             : tree_.nodes[node].previous_element_sibling) {
    if (const auto known = memo_.find({compound, node, relation}); known != memo_.end()) {
      found = known->second;
      break;
    }
    passed.push_back(node);
    if (matches_remembered(complex, index, node)) {
      found = true;
      break;
    }
  }
  for (const NodeIndex node : passed) memo_.emplace(MemoKey{compound, node, relation}, found);
  return found;
}

bool Matcher::matches_compound(const CompoundSelector& compound, NodeIndex element) {
  if (!compound.type.empty() && !has_type(tree_.nodes[element], compound)) return false;
  for (const SimpleSelector& condition : compound.conditions) {
    if (!matches_condition(condition, element)) return false;
  }
  return true;
}

bool Matcher::matches_condition(const SimpleSelector& condition, NodeIndex element) {
  using Kind = SimpleSelector::Kind;
  switch (condition.kind) {
    case Kind::Id: {
      const auto id = attribute_value(tree_, element, "id");
      return id && names_equal(*id, condition.name, tree_.quirks_mode);
    }
    case Kind::Class: {
      const auto classes = attribute_value(tree_, element, "class");
      return classes && has_class(*classes, condition.name, tree_.quirks_mode);
    }
    case Kind::AttributePresent:
      return attribute_value(tree_, element, condition.name).has_value();
    case Kind::AttributeEquals: {
      const auto value = attribute_value(tree_, element, condition.name);
      return value && names_equal(*value, condition.value, condition.ignore_case);
    }
    case Kind::Not:
      return !matches(condition.list, element);
    case Kind::Scope:
      return element == scope_;
  }
  return false;
}

}  // namespace tavrell_downloader::web::html
