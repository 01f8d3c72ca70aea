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

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t position = 0; position < text.size();) {
    const char32_t c = text::decode_next(text, position);
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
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
