#include "web/encoding/gb18030_decoder.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "web/encoding/byte_queue.hpp"
#include "web/encoding/code_point_index.hpp"
#include "web/encoding/gb18030_ranges.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

std::optional<char32_t> four_byte_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return std::nullopt;
  // GB 18030-2005 gave this sequence to a private-use character when it moved U+1E3F to a
  // two-byte one; the ranges cannot express that.
  if (pointer == 7457) return 0xE7C7;
  // Beyond the Basic Multilingual Plane, pointers count code points from U+10000 on.
  if (pointer >= 189000) return 0x10000 + (pointer - 189000);
  const auto after = std::upper_bound(gb18030_ranges.begin(), gb18030_ranges.end(), pointer,
                                      [](std::uint32_t p, const Gb18030Range& range) { return p < range.first_pointer; });
  const Gb18030Range& range = *std::prev(after);
  return range.first_code_point + (pointer - range.first_pointer);
}

std::optional<char32_t> two_byte_code_point(unsigned char first, unsigned char second) {
  if (!byte_in(second, 0x40, 0x7E) && !byte_in(second, 0x80, 0xFE)) return std::nullopt;
  const unsigned offset = second < 0x7F ? 0x40 : 0x41;
  return gb18030_index.code_point((first - 0x81) * 190 + (second - offset));
}

}  // namespace

std::string decode_gb18030(std::string_view bytes) {
  DecodedText out(bytes.size());
  ByteQueue queue(bytes);
  // The bytes read so far of the sequence being decoded; 0 while there is none.
  unsigned char first = 0;
  unsigned char second = 0;
  unsigned char third = 0;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (third != 0) {
      if (byte_in(byte, 0x30, 0x39)) {
        const std::uint32_t pointer = (((first - 0x81) * 10 + second - 0x30) * 126 + third - 0x81) * 10 + byte - 0x30;
        out.append(four_byte_code_point(pointer));
      } else {
        // Only the first byte is taken by the error: the others may start sequences of their own.
        queue.put_back(3);
        out.append_error();
      }
      first = second = third = 0;
    } else if (second != 0) {
      if (byte_in(byte, 0x81, 0xFE)) {
        third = byte;
      } else {
        queue.put_back(2);
        out.append_error();
        first = second = 0;
      }
    } else if (first != 0) {
      if (byte_in(byte, 0x30, 0x39)) {
        second = byte;
      } else {
        end_two_byte_sequence(out, queue, two_byte_code_point(first, byte), byte);
        first = 0;
      }
    } else if (is_ascii_byte(byte)) {
      out.append_ascii(byte);
    } else if (byte == 0x80) {
      out.append(U'\u20AC');
    } else if (byte_in(byte, 0x81, 0xFE)) {
      first = byte;
    } else {
      out.append_error();
    }
  }
  if (first != 0) out.append_error();  // the bytes ended inside a sequence
  return std::move(out).take();
}

}  // namespace tavrell_downloader::web::encoding
