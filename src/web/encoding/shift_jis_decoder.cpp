#include "web/encoding/shift_jis_decoder.hpp"

#include <cstddef>
#include <optional>

#include "web/encoding/code_point_index.hpp"
#include "web/encoding/lead_trail_decoding.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

std::optional<char32_t> pair_code_point(unsigned char lead, unsigned char byte) {
  if (!byte_in(byte, 0x40, 0x7E) && !byte_in(byte, 0x80, 0xFC)) return std::nullopt;
  const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
  const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
  const std::size_t pointer = (lead - lead_offset) * 188 + byte - offset;
  // Windows' user-defined area maps onto the private use area.
  if (pointer >= 8836 && pointer <= 10715) return 0xE000 - 8836 + pointer;
  return jis0208_index.code_point(pointer);
}

void append_pair(DecodedText& out, ByteQueue& queue, unsigned char lead, unsigned char byte) {
  end_two_byte_sequence(out, queue, pair_code_point(lead, byte), byte);
}

bool is_lead(unsigned char byte) { return byte_in(byte, 0x81, 0x9F) || byte_in(byte, 0xE0, 0xFC); }

std::optional<char32_t> single_byte(unsigned char byte) {
  if (byte == 0x80) return byte;
  if (byte_in(byte, 0xA1, 0xDF)) return 0xFF61 - 0xA1 + byte;  // half-width katakana
  return std::nullopt;
}

}  // namespace

std::string decode_shift_jis(std::string_view bytes) {
  return decode_lead_trail(bytes, is_lead, single_byte, append_pair);
}

}  // namespace tavrell_downloader::web::encoding
