#include "web/html/named_references.hpp"

#include <algorithm>

namespace tavrell_downloader::web::html {

std::optional<NamedReferenceMatch> longest_named_reference(std::string_view text) {
  const NamedReferenceTable& table = named_references;
  auto first = table.entries.begin();
  auto last = table.entries.end();
  std::optional<NamedReferenceMatch> longest;
  // Narrow the sorted range one character at a time: after k steps it holds the names that
  // start with text[0, k), the one exactly k long (if any) first. Names are at most a few
  // dozen characters, so this ends long before a long text does.
  for (std::size_t k = 0; k < text.size() && first != last; ++k) {
    if (table.name(*first).size() == k) ++first;
    const auto c = static_cast<unsigned char>(text[k]);
    const auto byte_at_k = [&](const NamedReferenceEntry& entry) {
      return static_cast<unsigned char>(table.name(entry)[k]);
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
