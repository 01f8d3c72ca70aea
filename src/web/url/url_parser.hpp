#pragma once

#include <expected>
#include <string_view>

#include "web/url/url_error.hpp"
#include "web/url/url_record.hpp"

namespace tavrell_downloader::web::url {

// The URL Standard's basic URL parser (without state override). Any bytes are accepted:
// ill-formed UTF-8 is read as U+FFFD first, as a browser's decoder would have done.
std::expected<UrlRecord, UrlError> parse_url_record(std::string_view input, const UrlRecord* base);

}  // namespace tavrell_downloader::web::url
