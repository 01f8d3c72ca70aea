#include "web/html/named_references.hpp"

#include <algorithm>
#include <array>

namespace tavrell_downloader::web::html {

namespace {

using Entries = std::span<const NamedReferenceEntry>;

// The names that start with each byte: the first step of every look-up, which would
// otherwise search the whole table.
Entries names_starting_with(unsigned char first_byte) {
  static const std::array<Entries, 256> index = [] {
    std::array<Entries, 256> ranges{};
    const NamedReferenceTable& table = named_references;
    for (auto first = table.entries.begin(); first != table.entries.end();) {
      const auto byte = static_cast<unsigned char>(table.name(*first).front());
      const auto last = std::find_if(first, table.entries.end(), [&](const NamedReferenceEntry& entry) {
        return static_cast<unsigned char>(table.name(entry).front()) != byte;
      });
      ranges[byte] = Entries(first, last);
      first = last;
    }
    return ranges;
  }();
  return index[first_byte];
}

}  // namespace

std::optional<NamedReferenceMatch> longest_named_reference(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const NamedReferenceTable& table = named_references;
  const Entries candidates = names_starting_with(static_cast<unsigned char>(text.front()));
  auto first = candidates.begin();
  auto last = candidates.end();
  std::optional<NamedReferenceMatch> longest;
  // Narrow the sorted range one character at a time: after k steps it holds the names that
  // start with text[0, k), the one exactly k long (if any) first. Names are at most a few
  // dozen characters, so this ends long before a long text does. No name is a single
  // character, so the first step is the index's alone.
  for (std::size_t k = 1; k < text.size() && first != last; ++k) {
    if (table.name(*first).size() == k) ++first;
    const auto c = static_cast<unsigned char>(text[k]);
    // Every name left in the range is longer than k.
    const auto byte_at_k = [&](const NamedReferenceEntry& entry) {
      return static_cast<unsigned char>(table.name_bytes[entry.name_offset + k]);
    };
    first = std::partition_point(first, last, [&](const auto& entry) { return byte_at_k(entry) < c; });
    last = std::partition_point(first, last, [&](const auto& entry) { return byte_at_k(entry) == c; });
    if (first != last && table.name(*first).size() == k + 1) {
      longest = NamedReferenceMatch{k + 1, table.replacement(*first)};
    }
  }
  return longest;
}

}  // namespace tavrell_downloader::web::html
