#pragma once

#include <array>

#include "web/encoding/encoding.hpp"

namespace tavrell_downloader::web::encoding {

// The code points of bytes 0x80 to 0xFF in a single-byte encoding; 0 where a byte has none.
using SingleByteIndex = std::array<char16_t, 128>;

// The table of a single-byte encoding, or nullptr for an encoding of another kind.
const SingleByteIndex* single_byte_index(Encoding encoding);

}  // namespace tavrell_downloader::web::encoding
