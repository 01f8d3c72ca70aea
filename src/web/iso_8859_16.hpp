#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web {

// ISO-8859-16 (South-Eastern European), which ICU's standard data lacks.
std::string decode_iso_8859_16(std::string_view bytes);

}  // namespace tavrell_downloader::web
