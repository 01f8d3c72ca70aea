#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The tokenizer's view of single characters, shared by the files of its state machine.
namespace tavrell_downloader::web::html::tokenizer_characters {

inline constexpr int end_of_input = -1;
inline constexpr std::string_view replacement_character = "\uFFFD";

// Classes of the bytes at which a run of ordinary characters ends, so that each state can
// skip a run with one tight loop and look at the interesting byte afterwards.
enum CharacterClass : std::uint16_t {
  Null = 1 << 0,
  Whitespace = 1 << 1,  // tab, line feed, form feed, space (carriage returns are gone by now)
  LessThan = 1 << 2,
  GreaterThan = 1 << 3,
  Ampersand = 1 << 4,
  Solidus = 1 << 5,
  DoubleQuote = 1 << 6,
  SingleQuote = 1 << 7,
  Dash = 1 << 8,
  Equals = 1 << 9,
  RightBracket = 1 << 10,
};

inline constexpr std::array<std::uint16_t, 256> character_classes = [] {
  std::array<std::uint16_t, 256> classes{};
  classes[0] = Null;
  for (const unsigned char c : {'\t', '\n', '\f', ' '}) classes[c] = Whitespace;
  classes['<'] = LessThan;
  classes['>'] = GreaterThan;
  classes['&'] = Ampersand;
  classes['/'] = Solidus;
  classes['"'] = DoubleQuote;
  classes['\''] = SingleQuote;
  classes['-'] = Dash;
  classes['='] = Equals;
  classes[']'] = RightBracket;
  return classes;
}();

constexpr bool is_whitespace(int c) { return c == '\t' || c == '\n' || c == '\f' || c == ' '; }
constexpr bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_alpha(int c) { return is_upper(c) || is_lower(c); }
constexpr bool is_digit(int c) { return c >= '0' && c <= '9'; }
constexpr bool is_alphanumeric(int c) { return is_alpha(c) || is_digit(c); }
constexpr bool is_hex_digit(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr char to_lower(int c) { return static_cast<char>(is_upper(c) ? c + ('a' - 'A') : c); }

constexpr int hex_value(int c) {
  if (is_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

}  // namespace tavrell_downloader::web::html::tokenizer_characters
