#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// Shift_JIS as Windows writes it (code page 932): one or two bytes per character. Every
// malformed sequence becomes U+FFFD.
std::string decode_shift_jis(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
