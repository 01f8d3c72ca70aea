#pragma once

#include <string_view>

#include "web/html/selector.hpp"

namespace tavrell_downloader::vendor {

// A selector of the portal's vocabulary, written in this program. One that does not compile
// is a programming error, not a property of a page, and ends the program.
web::html::Selector constant_selector(std::string_view source);

}  // namespace tavrell_downloader::vendor
