#pragma once

#include <string>
#include <vector>

#include "web/html/class_filter.hpp"
#include "web/html/tag.hpp"

namespace tavrell_downloader::web::html {

struct ComplexSelector;

// One condition of a compound selector other than its type.
struct SimpleSelector {
  enum class Kind { Id, Class, AttributePresent, AttributeEquals, Not, Scope };
  Kind kind;
  std::string name;   // id, class or lower-cased attribute name
  std::string value;  // attribute value
  bool ignore_case = false;
  std::vector<ComplexSelector> list;  // the argument of :not()
};

struct CompoundSelector {
  std::string type;  // lower case; empty for any element
  Tag tag = Tag::Other;  // of `type`, so that known names compare as one byte
  std::vector<SimpleSelector> conditions;
  ClassFilter class_bits = 0;  // the class filter bits of every class among the conditions
};

enum class Combinator { Descendant, Child, NextSibling, SubsequentSibling };

// compounds[i] and compounds[i + 1] are related by combinators[i].
struct ComplexSelector {
  std::vector<CompoundSelector> compounds;
  std::vector<Combinator> combinators;
};

using SelectorList = std::vector<ComplexSelector>;

}  // namespace tavrell_downloader::web::html
