#pragma once

#include <cstdint>

#include "web/html/token.hpp"

namespace tavrell_downloader::web::html {

enum class DocumentMode : std::uint8_t { NoQuirks, LimitedQuirks, Quirks };

// The rendering mode a page's DOCTYPE asks for: old and missing DOCTYPEs mean quirks.
DocumentMode document_mode_for(const Token& doctype);

}  // namespace tavrell_downloader::web::html
