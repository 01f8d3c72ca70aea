#pragma once

#include <string>
#include <string_view>

namespace tavrell_downloader::web::encoding {

// Decoders for the encodings that need no conversion table. Each replaces every malformed
// sequence with U+FFFD as browsers do and returns valid UTF-8.

std::string decode_utf8(std::string_view bytes);

enum class ByteOrder { LittleEndian, BigEndian };
std::string decode_utf16(std::string_view bytes, ByteOrder order);

// UTF-16 code units to UTF-8: a surrogate that is not part of a pair becomes U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

// ASCII, and 0x80 to 0xFF as U+F780 to U+F7FF.
std::string decode_x_user_defined(std::string_view bytes);

}  // namespace tavrell_downloader::web::encoding
