#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavrell_downloader::web::encoding {

// A pointer -> code point table of a legacy multi-byte encoding, as the WHATWG Encoding
// Standard's index files give it. A pointer outside the table, or whose entry is 0, has no
// code point. Code points are stored as their low 16 bits; the few beyond the Basic
// Multilingual Plane (Big5's, all in plane 2) are marked in a bit set.
class CodePointIndex {
 public:
  constexpr CodePointIndex(std::size_t first_pointer, std::span<const std::uint16_t> low_bits,
                           std::span<const std::uint64_t> in_plane_2 = {})
      : first_pointer_(first_pointer), low_bits_(low_bits), in_plane_2_(in_plane_2) {}

  std::optional<char32_t> code_point(std::size_t pointer) const {
    const std::size_t offset = pointer - first_pointer_;  // wraps for pointers before the first
    if (offset >= low_bits_.size() || low_bits_[offset] == 0) return std::nullopt;
    const char32_t low = low_bits_[offset];
    if (!in_plane_2_.empty() && ((in_plane_2_[offset / 64] >> (offset % 64)) & 1) != 0) return 0x20000 + low;
    return low;
  }

  std::size_t first_pointer() const { return first_pointer_; }
  std::size_t end_pointer() const { return first_pointer_ + low_bits_.size(); }

 private:
  std::size_t first_pointer_;
  std::span<const std::uint16_t> low_bits_;
  std::span<const std::uint64_t> in_plane_2_;
};

extern const CodePointIndex big5_index;     // Big5 with the Hong Kong extensions
extern const CodePointIndex euc_kr_index;   // EUC-KR extended to all of Unified Hangul Code
extern const CodePointIndex gb18030_index;  // the two-byte sequences of gb18030
extern const CodePointIndex jis0208_index;  // with the vendor extensions Shift_JIS adds
extern const CodePointIndex jis0212_index;

}  // namespace tavrell_downloader::web::encoding
