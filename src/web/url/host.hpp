#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "web/url/url_error.hpp"

namespace tavrell_downloader::web::url {

// The URL Standard's host parser, returning the serialized host: a lower-case ASCII domain,
// a dotted IPv4 address, a bracketed IPv6 address, or (for non-special URLs, `is_opaque`)
// an opaque host kept as written with C0 controls and non-ASCII bytes percent-encoded.
// `input` is the raw host text, still percent-encoded.
std::expected<std::string, UrlError> parse_host(std::string_view input, bool is_opaque);

}  // namespace tavrell_downloader::web::url
