#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// EUC-JP with JIS X 0208 and JIS X 0212: one to three bytes per character. Every
// malformed sequence becomes U+FFFD.
std::string decode_euc_jp(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
