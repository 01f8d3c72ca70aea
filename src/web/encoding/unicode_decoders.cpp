#include "web/encoding/unicode_decoders.hpp"

#include "text/utf8.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

bool is_lead_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_trail_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string decode_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t position = 0; position < bytes.size();) {
    text::append_utf8(out, text::decode_next(bytes, position));
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (is_lead_surrogate(unit) && i + 1 < units.size() && is_trail_surrogate(units[i + 1])) {
      const char32_t pair = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                            (static_cast<char32_t>(units[i + 1]) - 0xDC00);
      text::append_utf8(out, pair);
      ++i;
    } else if (is_lead_surrogate(unit) || is_trail_surrogate(unit)) {
      // The unit after a lone lead surrogate is read again on its own.
      text::append_utf8(out, text::replacement_character);
    } else {
      text::append_utf8(out, unit);
    }
  }
  return out;
}

std::string decode_utf16(std::string_view bytes, ByteOrder order) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += order == ByteOrder::LittleEndian ? static_cast<char16_t>(first | (second << 8))
                                              : static_cast<char16_t>((first << 8) | second);
  }
  std::string out = utf16_to_utf8(units);
  // A lone byte at the end is an error, but one that ends a lone lead surrogate adds none.
  const bool ends_in_lead_surrogate = !units.empty() && is_lead_surrogate(units.back());
  if (bytes.size() % 2 != 0 && !ends_in_lead_surrogate) text::append_utf8(out, text::replacement_character);
  return out;
}

std::string decode_x_user_defined(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text::append_utf8(out, byte < 0x80 ? byte : 0xF780 + (byte - 0x80));
  }
  return out;
}

}  // namespace tavrell_downloader::web::encoding
