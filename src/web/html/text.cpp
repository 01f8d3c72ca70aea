#include "web/html/text.hpp"

#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace tavrell_downloader::web::html {
namespace {

std::string joined_text(Element element, std::string_view separator) {
  std::string joined;
  bool first = true;
  for (const std::string_view node : element.text_nodes()) {
    if (!first) joined += separator;
    joined += node;
    first = false;
  }
  return collapse_whitespace(joined);
}

// Page texts are mostly ASCII, where white space is tab to carriage return and the space;
// only the rest needs ICU's table.
bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t position = 0; position < text.size();) {
    const char32_t c = text::decode_next(text, position);
    if (is_white_space(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out += ' ';
    pending_space = false;
    text::append_utf8(out, c);
  }
  return out;
}

std::string concatenated_text(Element element) { return joined_text(element, ""); }

std::string spaced_text(Element element) { return joined_text(element, " "); }

}  // namespace tavrell_downloader::web::html
