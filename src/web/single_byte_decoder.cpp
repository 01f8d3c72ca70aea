#include "web/single_byte_decoder.hpp"

#include "text/utf8.hpp"
#include "web/byte_queue.hpp"

namespace tavrell_downloader::web {

std::string decode_single_byte(const SingleByteIndex& index, std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_ascii_byte(byte)) {
      out += c;
    } else {
      const char16_t code_point = index[byte - 0x80];
      text::append_utf8(out, code_point == 0 ? text::replacement_character : char32_t{code_point});
    }
  }
  return out;
}

}  // namespace tavrell_downloader::web
