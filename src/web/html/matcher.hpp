#pragma once

#include <cstdint>
#include <vector>

#include "web/html/compiled_selector.hpp"
#include "web/html/match_memo.hpp"
#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

// Matches compiled selectors against the elements of one tree, right to left. Every
// partial result is remembered per compound and element, and so is the answer to "does an
// earlier sibling or an ancestor match this part", so that a query costs at most the number
// of elements times the number of compounds however the combinators chain.
class Matcher {
 public:
  Matcher(const Tree& tree, NodeIndex scope) : tree_(tree), scope_(scope) {}

  bool matches(const SelectorList& list, NodeIndex element);

 private:
  // Whether compounds[0..last] match with compounds[last] at `element`.
  bool matches_up_to(const ComplexSelector& complex, std::size_t last, NodeIndex element);
  bool matches_remembered(const ComplexSelector& complex, std::size_t index, NodeIndex element);
  // Whether compounds[0..index] match at `start` or at one of the nodes reached from it
  // through `relation` (ancestors or previous siblings).
  bool matches_along(const ComplexSelector& complex, std::size_t index, NodeIndex start,
                     Relation relation);
  bool matches_compound(const CompoundSelector& compound, NodeIndex element);
  bool matches_condition(const SimpleSelector& condition, NodeIndex element);

  const Tree& tree_;
  NodeIndex scope_;
  MatchMemo memo_;
  std::vector<NodeIndex> passed_;  // nodes a walk along a relation has passed, for every walk under way
};

}  // namespace tavrell_downloader::web::html
