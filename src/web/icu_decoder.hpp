#pragma once

#include <string>
#include <string_view>

#include "web/encoding.hpp"

namespace tavrell_downloader::web {

// Decodes a legacy encoding through the ICU converter whose tables give the results
// browsers give; bytes that form no character become U+FFFD.
std::string decode_with_icu(Encoding encoding, std::string_view bytes);

}  // namespace tavrell_downloader::web
