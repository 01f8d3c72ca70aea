#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// EUC-KR extended to all of Unified Hangul Code (Windows code page 949): one or two bytes
// per character. Every malformed sequence becomes U+FFFD.
std::string decode_euc_kr(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
