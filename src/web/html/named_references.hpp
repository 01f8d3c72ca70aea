#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavrell_downloader::web::html {

// One name of the table, as offsets into the table's blobs. The name has no leading '&';
// names that may appear without their semicolon are listed once with and once without it.
struct NamedReferenceEntry {
  std::uint16_t name_offset;
  std::uint16_t replacement_offset;
  std::uint8_t name_length;
  std::uint8_t replacement_length;
};

// Every named character reference HTML knows, sorted by name (byte order).
struct NamedReferenceTable {
  std::string_view name_bytes;
  std::string_view replacement_bytes;  // UTF-8, one or two code points per entry
  std::span<const NamedReferenceEntry> entries;

  std::string_view name(const NamedReferenceEntry& entry) const {
    return name_bytes.substr(entry.name_offset, entry.name_length);
  }
  std::string_view replacement(const NamedReferenceEntry& entry) const {
    return replacement_bytes.substr(entry.replacement_offset, entry.replacement_length);
  }
};

extern const NamedReferenceTable named_references;

struct NamedReferenceMatch {
  std::size_t length;            // bytes of `text` the name takes
  std::string_view replacement;  // UTF-8
};

// The longest name in the table that `text` starts with, as the tokenizer consumes one
// after '&': "&notin" is ¬ followed by "in" only when "notin;" is not spelled out.
std::optional<NamedReferenceMatch> longest_named_reference(std::string_view text);

}  // namespace tavrell_downloader::web::html
