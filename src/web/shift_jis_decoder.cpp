#include "web/shift_jis_decoder.hpp"

#include <cstddef>
#include <optional>

#include "web/byte_queue.hpp"
#include "web/code_point_index.hpp"

namespace tavrell_downloader::web {
namespace {

std::optional<char32_t> two_byte_code_point(unsigned char lead, unsigned char byte) {
  if (!byte_in(byte, 0x40, 0x7E) && !byte_in(byte, 0x80, 0xFC)) return std::nullopt;
  const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
  const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
  const std::size_t pointer = (lead - lead_offset) * 188 + byte - offset;
  // Windows' user-defined area maps onto the private use area.
  if (pointer >= 8836 && pointer <= 10715) return 0xE000 - 8836 + pointer;
  return jis0208_index.code_point(pointer);
}

}  // namespace

std::string decode_shift_jis(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ByteQueue queue(bytes);
  unsigned char lead = 0;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (lead != 0) {
      end_two_byte_sequence(out, queue, two_byte_code_point(lead, byte), byte);
      lead = 0;
    } else if (is_ascii_byte(byte) || byte == 0x80) {
      text::append_utf8(out, byte);
    } else if (byte_in(byte, 0xA1, 0xDF)) {
      text::append_utf8(out, 0xFF61 - 0xA1 + byte);  // half-width katakana
    } else if (byte_in(byte, 0x81, 0x9F) || byte_in(byte, 0xE0, 0xFC)) {
      lead = byte;
    } else {
      append_decoded(out, std::nullopt);
    }
  }
  if (lead != 0) append_decoded(out, std::nullopt);  // the bytes ended inside a sequence
  return out;
}

}  // namespace tavrell_downloader::web
