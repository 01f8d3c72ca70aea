#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "web/html/compiled_selector.hpp"
#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

// How an element was reached from the one being matched: itself, or along its ancestors
// or its previous siblings.
enum class Relation : std::uint8_t { Self, Ancestor, PreviousSibling };

// Answers a query has worked out: whether a compound (with everything left of it) matches
// at an element, or somewhere along a relation from it. One table with open addressing:
// a query within a row of a large page touches few elements, so this stays far smaller
// than arrays as long as the page, and unlike a node-based map it allocates only as it
// doubles.
class MatchMemo {
 public:
  std::optional<bool> find(const CompoundSelector* compound, NodeIndex element, Relation relation) const;
  void remember(const CompoundSelector* compound, NodeIndex element, Relation relation, bool matched);

 private:
  struct Slot {
    const CompoundSelector* compound = nullptr;  // none: the slot is free
    NodeIndex element = 0;
    Relation relation = Relation::Self;
    bool matched = false;
  };

  std::size_t slot_of(const CompoundSelector* compound, NodeIndex element, Relation relation) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t used_ = 0;
};

}  // namespace tavrell_downloader::web::html
