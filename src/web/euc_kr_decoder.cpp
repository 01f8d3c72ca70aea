#include "web/euc_kr_decoder.hpp"

#include <optional>

#include "web/byte_queue.hpp"
#include "web/code_point_index.hpp"

namespace tavrell_downloader::web {

std::string decode_euc_kr(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  ByteQueue queue(bytes);
  unsigned char lead = 0;
  while (!queue.at_end()) {
    const unsigned char byte = queue.read();
    if (lead != 0) {
      const auto code_point =
          byte_in(byte, 0x41, 0xFE) ? euc_kr_index.code_point((lead - 0x81) * 190 + (byte - 0x41)) : std::nullopt;
      end_two_byte_sequence(out, queue, code_point, byte);
      lead = 0;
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
