#include "text/display_width.hpp"

#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace tavrell_downloader::text {

int display_width(char32_t c) {
  const auto code_point = static_cast<UChar32>(c);
  if (c == U'\u200B' || (c >= 0x1160 && c <= 0x11FF)) return 0;  // ZWSP, Hangul jamo medials
  switch (u_charType(code_point)) {
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_FORMAT_CHAR:
      return c == U'\u00AD' ? 1 : 0;  // the soft hyphen is drawn by terminals
    default:
      break;
  }
  switch (u_getIntPropertyValue(code_point, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
      return 2;
    default:
      return 1;
  }
}

std::size_t display_width(std::string_view text) {
  std::size_t width = 0;
  std::size_t position = 0;
  while (position < text.size()) {
    width += static_cast<std::size_t>(display_width(decode_next(text, position)));
  }
  return width;
}

}  // namespace tavrell_downloader::text
