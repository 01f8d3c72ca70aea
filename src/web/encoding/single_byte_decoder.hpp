#pragma once

#include <string>
#include <string_view>

#include "web/encoding/single_byte_index.hpp"

namespace tavrell_downloader::web::encoding {

// ASCII bytes stand for themselves, the others for their entry in `index`; a byte without
// one becomes U+FFFD.
std::string decode_single_byte(const SingleByteIndex& index, std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
