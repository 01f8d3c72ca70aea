#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "web/encoding/encoding.hpp"

namespace tavrell_downloader::web::encoding {

// The text of an HTML response body as a browser reads it, always valid UTF-8:
// - the encoding is the "charset" parameter of the Content-Type header when the header is
//   printable ASCII and a media type; otherwise, or when the label is unknown, UTF-8;
// - a byte-order mark (UTF-8, UTF-16LE or UTF-16BE) overrides that choice and is dropped;
// - every malformed sequence becomes U+FFFD.
std::string decode_html_body(std::optional<std::string_view> content_type, std::string_view body);

// The text of `bytes` in `encoding`, without looking for a byte-order mark.
std::string decode(Encoding encoding, std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
