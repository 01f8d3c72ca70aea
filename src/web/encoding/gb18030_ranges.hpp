#pragma once

#include <cstdint>
#include <span>

namespace tavrell_downloader::web::encoding {

// gb18030's four-byte sequences outside its two-byte table map ranges of pointers onto
// ranges of code points: from `first_pointer` on, until the next range starts, code points
// count up from `first_code_point`.
struct Gb18030Range {
  std::uint32_t first_pointer;
  char32_t first_code_point;
};

// Sorted by pointer.
extern const std::span<const Gb18030Range> gb18030_ranges;

}  // namespace tavrell_downloader::web::encoding
