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

// Most names differ in length or first letter: no call to compare the rest.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a.front() == b.front() && a == b));
}

// Selector names and the tree's attribute names are both lower case, so bytes compare
// without folding case letter by letter.
std::optional<std::string_view> attribute_value(const Tree& tree, NodeIndex element,
                                                std::string_view lower_case_name) {
  const Node& node = tree.nodes[element];
  for (const Attribute& attribute : std::span(tree.attributes).subspan(node.first_attribute, node.attribute_count)) {
    if (same_name(attribute.name, lower_case_name)) return attribute.value;
  }
  return std::nullopt;
}

// Known tag names map one to one onto tags, so only unknown names need their spelling compared.
bool has_type(const Node& node, const CompoundSelector& compound) {
  if (compound.tag != Tag::Other) return node.tag == compound.tag;
  return node.tag == Tag::Other && node.tag_name() == compound.type;
}

// A check that rejects most elements from the node alone: a known tag that differs, or a
// class the element surely lacks.
bool may_match(const CompoundSelector& compound, const Node& node) {
  if (compound.tag != Tag::Other && node.tag != compound.tag) return false;
  return (compound.class_bits & ~node.class_filter) == 0;
}

}  // namespace

bool Matcher::matches(const SelectorList& list, NodeIndex element) {
  const Node& node = tree_.nodes[element];
  for (const ComplexSelector& complex : list) {
    const std::size_t last = complex.compounds.size() - 1;
    if (may_match(complex.compounds[last], node) && matches_up_to(complex, last, element)) return true;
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

bool Matcher::matches_remembered(const ComplexSelector& complex, std::size_t index, NodeIndex element) {
  const CompoundSelector* compound = &complex.compounds[index];
  if (const auto known = memo_.find(compound, element, Relation::Self)) return *known;
  const bool matched = matches_up_to(complex, index, element);
  memo_.remember(compound, element, Relation::Self, matched);
  return matched;
}

bool Matcher::matches_along(const ComplexSelector& complex, std::size_t index, NodeIndex start,
                            Relation relation) {
  // The answer for a node holds for the node itself and everything further along its chain,
  // so one walk fills in every node it passes. Walks nest (a compound further left may walk
  // again), so each keeps its part of `passed_` above the part of the walk that started it.
  const CompoundSelector* compound = &complex.compounds[index];
  const std::size_t first_passed = passed_.size();
  bool found = false;
  for (NodeIndex node = start; node != no_node;
       node = relation == Relation::Ancestor ? tree_.nodes[node].parent
                                             : tree_.nodes[node].previous_element_sibling) {
    if (const auto known = memo_.find(compound, node, relation)) {
      found = *known;
      break;
    }
    passed_.push_back(node);
    if (matches_remembered(complex, index, node)) {
      found = true;
      break;
    }
  }
  for (std::size_t i = first_passed; i < passed_.size(); ++i) memo_.remember(compound, passed_[i], relation, found);
  passed_.resize(first_passed);
  return found;
}

bool Matcher::matches_compound(const CompoundSelector& compound, NodeIndex element) {
  const Node& node = tree_.nodes[element];
  if (!may_match(compound, node)) return false;
  if (!compound.type.empty() && !has_type(node, compound)) return false;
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
