#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "web/encoding/decoded_text.hpp"

namespace tavrell_downloader::web::encoding {

// The bytes a legacy decoder reads, one at a time. After some errors a decoder puts the
// last byte or two it read back in front of the rest, to be read again: a byte that cannot
// continue a sequence may well start the next one, and must not be swallowed with the error.
class ByteQueue {
 public:
  explicit ByteQueue(std::string_view bytes) : bytes_(bytes) {}

  bool at_end() const { return position_ == bytes_.size(); }

  // Precondition: !at_end().
  unsigned char read() { return static_cast<unsigned char>(bytes_[position_++]); }

  // Puts back the last `count` bytes read; never more than were read.
  void put_back(std::size_t count = 1) { position_ -= count; }

  std::size_t size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
};

constexpr bool is_ascii_byte(unsigned char byte) { return byte < 0x80; }

constexpr bool byte_in(unsigned char byte, unsigned char first, unsigned char last) {
  return byte >= first && byte <= last;
}

// Ends a two-byte sequence. When it stands for nothing and its second byte is ASCII, that
// byte is read again on its own: it may be markup, such as the "<" of the next tag.
inline void end_two_byte_sequence(DecodedText& out, ByteQueue& queue, std::optional<char32_t> code_point,
                                  unsigned char second) {
  if (!code_point && is_ascii_byte(second)) queue.put_back();
  out.append(code_point);
}

}  // namespace tavrell_downloader::web::encoding
