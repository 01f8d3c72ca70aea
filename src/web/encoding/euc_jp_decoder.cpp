#include "web/encoding/euc_jp_decoder.hpp"

#include <optional>
#include <utility>

#include "web/encoding/byte_queue.hpp"
#include "web/encoding/code_point_index.hpp"

namespace tavrell_downloader::web::encoding {

std::string decode_euc_jp(std::string_view bytes) {
  DecodedText out(bytes.size());
  ByteQueue queue(bytes);
  unsigned char lead = 0;
  // After 0x8F, the next two bytes are a JIS X 0212 character rather than a JIS X 0208 one.
  bool jis0212 = false;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (lead == 0x8E && byte_in(byte, 0xA1, 0xDF)) {
      lead = 0;
      out.append(0xFF61 - 0xA1 + byte);  // half-width katakana
    } else if (lead == 0x8F && byte_in(byte, 0xA1, 0xFE)) {
      jis0212 = true;
      lead = byte;
    } else if (lead != 0) {
      std::optional<char32_t> code_point;
      if (byte_in(lead, 0xA1, 0xFE) && byte_in(byte, 0xA1, 0xFE)) {
        code_point = (jis0212 ? jis0212_index : jis0208_index).code_point((lead - 0xA1) * 94 + byte - 0xA1);
      }
      lead = 0;
      jis0212 = false;
      end_two_byte_sequence(out, queue, code_point, byte);
    } else if (is_ascii_byte(byte)) {
      out.append_ascii(byte);
    } else if (byte == 0x8E || byte == 0x8F || byte_in(byte, 0xA1, 0xFE)) {
      lead = byte;
    } else {
      out.append_error();
    }
  }
  if (lead != 0) out.append_error();  // the bytes ended inside a sequence
  return std::move(out).take();
}

}  // namespace tavrell_downloader::web::encoding
