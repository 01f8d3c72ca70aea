#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 helpers shared by every rule that counts "characters": a character is a Unicode
// scalar value, never a byte, and a cut never splits one.
namespace tavrell_downloader::text {

inline constexpr char32_t replacement_character = U'\uFFFD';
inline constexpr std::string_view ellipsis = "\u2026";

// Decodes the scalar value that starts at `position` and moves `position` past it. A byte
// sequence that is not well-formed UTF-8 yields U+FFFD for its maximal ill-formed prefix,
// as the WHATWG decoder does, so a hostile byte string still iterates in bounded steps.
// Precondition: position < text.size().
char32_t decode_next(std::string_view text, std::size_t& position);

void append_utf8(std::string& out, char32_t scalar_value);

bool is_valid_utf8(std::string_view text);

// `text` with every maximal ill-formed subsequence replaced by U+FFFD (the WHATWG "UTF-8
// decode without BOM"; a leading BOM is kept). Valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

std::size_t count_scalar_values(std::string_view text);

// U+0000 to U+001F and U+007F to U+009F.
constexpr bool is_control_character(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The invisible characters that reorder or redirect the text around them: the Arabic letter
// mark, the left-to-right and right-to-left marks, the embeddings and overrides U+202A to
// U+202E and the isolates U+2066 to U+2069. From outside they can make an order number turn
// the text after it around, so that "gnp.exe" on screen reads as a harmless name.
constexpr bool is_bidirectional_format_character(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The display-safe form of a text from outside: its first `max_characters` characters with
// every control character and every bidirectional format character replaced by U+FFFD,
// followed by "…" when the text was longer.
// Ill-formed UTF-8 is read as U+FFFD too, so the result is always valid UTF-8.
std::string safe_display_text(std::string_view text, std::size_t max_characters);

}  // namespace tavrell_downloader::text
