#include "web/encoding/big5_decoder.hpp"

#include <cstddef>
#include <optional>

#include "web/encoding/code_point_index.hpp"
#include "web/encoding/lead_trail_decoding.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

// Four Hong Kong sequences stand for a letter and a combining mark, which Unicode has no
// single code point for.
struct LetterWithMark {
  char32_t letter;
  char32_t mark;
};

std::optional<LetterWithMark> letter_with_mark(std::size_t pointer) {
  switch (pointer) {
    case 1133: return LetterWithMark{U'\u00CA', U'\u0304'};
    case 1135: return LetterWithMark{U'\u00CA', U'\u030C'};
    case 1164: return LetterWithMark{U'\u00EA', U'\u0304'};
    case 1166: return LetterWithMark{U'\u00EA', U'\u030C'};
    default: return std::nullopt;
  }
}

std::optional<std::size_t> pointer_of(unsigned char lead, unsigned char byte) {
  if (!byte_in(byte, 0x40, 0x7E) && !byte_in(byte, 0xA1, 0xFE)) return std::nullopt;
  const unsigned offset = byte < 0x7F ? 0x40 : 0x62;
  return (lead - 0x81) * 157 + (byte - offset);
}

void append_pair(DecodedText& out, ByteQueue& queue, unsigned char lead, unsigned char byte) {
  const std::optional<std::size_t> pointer = pointer_of(lead, byte);
  if (const auto pair = pointer ? letter_with_mark(*pointer) : std::nullopt) {
    out.append(pair->letter);
    out.append(pair->mark);
    return;
  }
  end_two_byte_sequence(out, queue, pointer ? big5_index.code_point(*pointer) : std::nullopt, byte);
}

bool is_lead(unsigned char byte) { return byte_in(byte, 0x81, 0xFE); }

}  // namespace

std::string decode_big5(std::string_view bytes) {
  return decode_lead_trail(bytes, is_lead, no_single_byte_character, append_pair);
}

}  // namespace tavrell_downloader::web::encoding
