#pragma once

#include <string>

#include "web/html/document.hpp"

namespace tavrell_downloader::vendor::orders {

// The element's text nodes joined with one space, white space runs collapsed, trimmed: a
// label split over two text nodes ("Bestell-" "Nr.") reads "Bestell- Nr.".
std::string normalized_text(web::html::Element element);

// The normalized text without trailing colons: "Bestell-Nr. :" reads "Bestell-Nr.".
std::string normalized_label(web::html::Element element);

}  // namespace tavrell_downloader::vendor::orders
