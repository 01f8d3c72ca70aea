#include "web/url/percent_encoding.hpp"

#include <array>
#include <cstddef>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::url {
namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet with(ByteSet set, std::string_view extra) {
  for (char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr ByteSet c0_control_set() {
  ByteSet set{};
  for (std::size_t byte = 0; byte < set.size(); ++byte) set[byte] = byte < 0x20 || byte > 0x7E;
  return set;
}

constexpr ByteSet c0_control = c0_control_set();
constexpr ByteSet fragment = with(c0_control, " \"<>`");
constexpr ByteSet query = with(c0_control, " \"#<>");
constexpr ByteSet special_query = with(query, "'");
constexpr ByteSet path = with(query, "?`{}");
constexpr ByteSet userinfo = with(path, "/:;=@[\\]^|");
constexpr ByteSet component = with(userinfo, "$%&+,");
constexpr ByteSet form_urlencoded = with(component, "!'()~");

const ByteSet& byte_set(PercentEncodeSet set) {
  switch (set) {
    case PercentEncodeSet::C0Control: return c0_control;
    case PercentEncodeSet::Fragment: return fragment;
    case PercentEncodeSet::Query: return query;
    case PercentEncodeSet::SpecialQuery: return special_query;
    case PercentEncodeSet::Path: return path;
    case PercentEncodeSet::Userinfo: return userinfo;
    case PercentEncodeSet::Component: return component;
    case PercentEncodeSet::FormUrlencoded: return form_urlencoded;
  }
  return form_urlencoded;
}

}  // namespace

bool in_percent_encode_set(unsigned char byte, PercentEncodeSet set) { return byte_set(set)[byte]; }

void append_percent_encoded_byte(std::string& out, unsigned char byte, PercentEncodeSet set) {
  if (!in_percent_encode_set(byte, set)) {
    out += static_cast<char>(byte);
    return;
  }
  constexpr std::string_view digits = "0123456789ABCDEF";
  out += '%';
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

void append_percent_encoded(std::string& out, std::string_view text, PercentEncodeSet set) {
  for (char c : text) append_percent_encoded_byte(out, static_cast<unsigned char>(c), set);
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const auto high = hex_digit_value(text[i + 1]);
      const auto low = hex_digit_value(text[i + 2]);
      if (high && low) {
        out += static_cast<char>((*high << 4) | *low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace tavrell_downloader::web::url
