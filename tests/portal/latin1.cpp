#include "portal/latin1.hpp"

namespace tavrell_downloader::test_portal {

std::string encode_latin1(std::string_view utf8) {
  std::string out;
  for (std::size_t index = 0; index < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[index]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++index;
      continue;
    }
    // Only two-byte sequences can stand for U+0080 to U+00FF; anything longer is skipped whole.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length == 2 && index + 1 < utf8.size()) {
      const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[index + 1]) & 0x3Fu);
      out += code <= 0xFF ? static_cast<char>(code) : '?';
    } else {
      out += '?';
    }
    index += length;
  }
  return out;
}

}  // namespace tavrell_downloader::test_portal
