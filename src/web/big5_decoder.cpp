#include "web/big5_decoder.hpp"

#include <cstddef>
#include <optional>

#include "web/byte_queue.hpp"
#include "web/code_point_index.hpp"

namespace tavrell_downloader::web {
namespace {

// Four Hong Kong sequences stand for a letter and a combining mark, which Unicode has no
// single code point for.
std::optional<std::string_view> letter_with_mark(std::size_t pointer) {
  switch (pointer) {
    case 1133: return "\u00CA\u0304";
    case 1135: return "\u00CA\u030C";
    case 1164: return "\u00EA\u0304";
    case 1166: return "\u00EA\u030C";
    default: return std::nullopt;
  }
}

std::optional<std::size_t> pointer_of(unsigned char lead, unsigned char byte) {
  if (!byte_in(byte, 0x40, 0x7E) && !byte_in(byte, 0xA1, 0xFE)) return std::nullopt;
  const unsigned offset = byte < 0x7F ? 0x40 : 0x62;
  return (lead - 0x81) * 157 + (byte - offset);
}

}  // namespace

std::string decode_big5(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ByteQueue queue(bytes);
  unsigned char lead = 0;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (lead != 0) {
      const std::optional<std::size_t> pointer = pointer_of(lead, byte);
      lead = 0;
      if (const auto pair = pointer ? letter_with_mark(*pointer) : std::nullopt) {
        out += *pair;
      } else {
        end_two_byte_sequence(out, queue, pointer ? big5_index.code_point(*pointer) : std::nullopt, byte);
      }
    } else if (is_ascii_byte(byte)) {
      out += static_cast<char>(byte);
    } else if (byte_in(byte, 0x81, 0xFE)) {
      lead = byte;
    } else {
      append_decoded(out, std::nullopt);
    }
  }
  if (lead != 0) append_decoded(out, std::nullopt);  // the bytes ended inside a sequence
  return out;
}

}  // namespace tavrell_downloader::web
