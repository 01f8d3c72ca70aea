#include "web/html/match_memo.hpp"

#include <utility>

namespace tavrell_downloader::web::html {

std::size_t MatchMemo::slot_of(const CompoundSelector* compound, NodeIndex element, Relation relation) const {
  const std::size_t mask = slots_.size() - 1;
  const std::size_t key = (reinterpret_cast<std::uintptr_t>(compound) >> 3) ^
                          (std::size_t{element} << 2 | static_cast<std::size_t>(relation));
  const std::size_t hash = key * 0x9E3779B97F4A7C15ull;  // Fibonacci hashing: the high bits mix every key bit
  for (std::size_t slot = (hash >> 32) & mask;; slot = (slot + 1) & mask) {
    const Slot& candidate = slots_[slot];
    if (candidate.compound == nullptr ||
        (candidate.compound == compound && candidate.element == element && candidate.relation == relation)) {
      return slot;
    }
  }
}

std::optional<bool> MatchMemo::find(const CompoundSelector* compound, NodeIndex element, Relation relation) const {
  if (slots_.empty()) return std::nullopt;
  const Slot& slot = slots_[slot_of(compound, element, relation)];
  if (slot.compound == nullptr) return std::nullopt;
  return slot.matched;
}

void MatchMemo::remember(const CompoundSelector* compound, NodeIndex element, Relation relation, bool matched) {
  if (2 * (used_ + 1) > slots_.size()) grow();
  Slot& slot = slots_[slot_of(compound, element, relation)];
  if (slot.compound == nullptr) ++used_;
  slot = {compound, element, relation, matched};
}

void MatchMemo::grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? 64 : 2 * slots_.size()));
  for (const Slot& slot : old) {
    if (slot.compound != nullptr) slots_[slot_of(slot.compound, slot.element, slot.relation)] = slot;
  }
}

}  // namespace tavrell_downloader::web::html
