#include "text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace tavrell_downloader::text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

char32_t decode_next(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  if (lead < 0x80) {
    ++position;
    return lead;
  }

  std::size_t needed = 0;
  char32_t value = 0;
  // The bounds of the second byte exclude overlong forms, surrogates and values past
  // U+10FFFF, exactly as the WHATWG UTF-8 decoder does.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
  } else {
    ++position;
    return replacement_character;
  }

  ++position;
  for (std::size_t i = 0; i < needed; ++i) {
    if (position >= text.size()) return replacement_character;
    const auto byte = static_cast<unsigned char>(text[position]);
    if (!is_continuation(byte) || byte < lower || byte > upper) {
      return replacement_character;
    }
    lower = 0x80;
    upper = 0xBF;
    value = (value << 6) | (byte & 0x3F);
    ++position;
  }
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_valid_utf8(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    // Pages are mostly ASCII: skip it eight bytes at a time.
    if (text.size() - position >= 8) {
      std::uint64_t eight_bytes = 0;
      std::memcpy(&eight_bytes, text.data() + position, 8);
      if ((eight_bytes & 0x8080808080808080u) == 0) {
        position += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[position]) < 0x80) {
      ++position;
      continue;
    }
    const std::size_t start = position;
    if (decode_next(text, position) == replacement_character) {
      // A literal U+FFFD in the input is valid; a decoding failure is not.
      if (text.substr(start, position - start) != "\uFFFD") return false;
    }
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t position = 0; position < text.size();) {
    append_utf8(out, decode_next(text, position));
  }
  return out;
}

std::size_t count_scalar_values(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t position = 0; position < text.size(); ++count) {
    decode_next(text, position);
  }
  return count;
}

std::string safe_display_text(std::string_view text, std::size_t max_characters) {
  std::string out;
  std::size_t position = 0;
  std::size_t taken = 0;
  while (position < text.size() && taken < max_characters) {
    const char32_t c = decode_next(text, position);
    append_utf8(out, is_control_character(c) || is_bidirectional_format_character(c) ? replacement_character : c);
    ++taken;
  }
  if (position < text.size()) out += ellipsis;
  return out;
}

}  // namespace tavrell_downloader::text
