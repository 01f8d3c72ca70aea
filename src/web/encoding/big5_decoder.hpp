#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// Big5 with the Hong Kong extensions: one or two bytes per character. Every malformed
// sequence becomes U+FFFD.
std::string decode_big5(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
