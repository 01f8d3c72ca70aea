#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// ISO-2022-JP: escape sequences switch between ASCII, JIS X 0201 Roman and Katakana, and
// JIS X 0208. Every malformed sequence becomes U+FFFD.
std::string decode_iso_2022_jp(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
