#include "web/encoding/single_byte_decoder.hpp"

#include <utility>

#include "web/encoding/byte_queue.hpp"

namespace tavrell_downloader::web::encoding {

std::string decode_single_byte(const SingleByteIndex& index, std::string_view bytes) {
  DecodedText out(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_ascii_byte(byte)) {
      out.append_ascii(byte);
    } else {
      const char16_t code_point = index[byte - 0x80];
      out.append(code_point == 0 ? std::nullopt : std::optional<char32_t>(code_point));
    }
  }
  return std::move(out).take();
}

}  // namespace tavrell_downloader::web::encoding
