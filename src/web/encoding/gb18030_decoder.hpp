#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// gb18030, which browsers also use for pages labelled GBK: one, two or four bytes per
// character. Every malformed sequence becomes U+FFFD.
std::string decode_gb18030(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
