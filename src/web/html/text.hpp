#pragma once

#include <string>
#include <string_view>

#include "web/html/document.hpp"

namespace tavrell_downloader::web::html {

// Every run of Unicode White_Space characters (U+00A0 included) becomes one space; leading
// and trailing runs are removed. Ill-formed UTF-8 reads as U+FFFD.
std::string collapse_whitespace(std::string_view text);

// The element's text nodes joined with nothing between them, whitespace collapsed.
std::string concatenated_text(Element element);

// The element's text nodes joined with one space between neighbours, whitespace collapsed,
// so that words in separate nodes never run together.
std::string spaced_text(Element element);

}  // namespace tavrell_downloader::web::html
