#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::test_portal {

// UTF-8 text as ISO-8859-1 bytes; characters beyond U+00FF, and bytes that are not UTF-8,
// become "?".
std::string encode_latin1(std::string_view utf8);

}  // namespace tavrell_downloader::test_portal
