// The tokenizer's character reference states: "&amp;", "&#x20AC;", "&#8364;" and the
// forms browsers accept without the semicolon.
#include <algorithm>
#include <array>

#include "text/utf8.hpp"
#include "web/html/named_references.hpp"
#include "web/html/tokenizer.hpp"
#include "web/html/tokenizer_characters.hpp"

namespace tavrell_downloader::web::html {

using namespace tokenizer_characters;

namespace {

// What a numeric character reference stands for: the code points a browser would never
// show (NUL, surrogates, beyond Unicode) become U+FFFD, and the C1 controls that old
// Windows pages meant as windows-1252 characters become those characters.
char32_t numeric_reference_value(std::uint32_t code) {
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return U'\uFFFD';
  static constexpr std::array<char32_t, 32> windows_1252 = {
      U'\u20AC', 0x81,      U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
      U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', 0x8D,      U'\u017D', 0x8F,
      0x90,      U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
      U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', 0x9D,      U'\u017E', U'\u0178'};
  if (code >= 0x80 && code <= 0x9F) return windows_1252[code - 0x80];
  return code;
}

}  // namespace

// --- Character references -----------------------------------------------------------------

void Tokenizer::character_reference_state() {
  temporary_buffer_.assign("&");
  const int c = consume();
  if (is_alphanumeric(c)) {
    reconsume_in(State::NamedCharacterReference);
  } else if (c == '#') {
    temporary_buffer_.push_back('#');
    state_ = State::NumericCharacterReference;
  } else {
    flush_character_reference();
    reconsume_in(return_state_);
  }
}

void Tokenizer::named_character_reference_state() {
  const auto match = longest_named_reference(input_.substr(position_));
  if (!match) {
    flush_character_reference();
    state_ = State::AmbiguousAmpersand;
    return;
  }
  const std::string_view name = input_.substr(position_, match->length);
  position_ += match->length;
  const int following = position_ < input_.size() ? static_cast<unsigned char>(input_[position_]) : end_of_input;
  // In an attribute value "&copy=1" or "&notice" is most likely part of a URL's query, so
  // a reference without its semicolon stays text there.
  if (in_attribute_value() && name.back() != ';' && (following == '=' || is_alphanumeric(following))) {
    temporary_buffer_.append(name);
  } else {
    temporary_buffer_.assign(match->replacement);
  }
  flush_character_reference();
  state_ = return_state_;
}

void Tokenizer::ambiguous_ampersand_state() {
  const int c = consume();
  if (is_alphanumeric(c)) {
    if (in_attribute_value()) {
      token_.attributes.back().value.push_back(static_cast<char>(c));
    } else {
      emit_character(static_cast<char>(c));
    }
  } else {
    reconsume_in(return_state_);
  }
}

void Tokenizer::numeric_character_reference_state() {
  character_reference_code_ = 0;
  const int c = consume();
  if (c == 'x' || c == 'X') {
    temporary_buffer_.push_back(static_cast<char>(c));
    state_ = State::HexadecimalCharacterReferenceStart;
  } else {
    reconsume_in(State::DecimalCharacterReferenceStart);
  }
}

void Tokenizer::hexadecimal_character_reference_start_state() {
  if (is_hex_digit(consume())) {
    reconsume_in(State::HexadecimalCharacterReference);
  } else {
    flush_character_reference();
    reconsume_in(return_state_);
  }
}

void Tokenizer::decimal_character_reference_start_state() {
  if (is_digit(consume())) {
    reconsume_in(State::DecimalCharacterReference);
  } else {
    flush_character_reference();
    reconsume_in(return_state_);
  }
}

namespace {

// Any value past Unicode is replaced in the end, so the digits stop counting there and a
// thousand of them cannot overflow.
constexpr std::uint32_t beyond_unicode = 0x110000;

std::uint32_t add_digit(std::uint32_t code, std::uint32_t base, int digit) {
  return std::min(code * base + static_cast<std::uint32_t>(digit), beyond_unicode);
}

}  // namespace

void Tokenizer::hexadecimal_character_reference_state() {
  const int c = consume();
  if (is_hex_digit(c)) {
    character_reference_code_ = add_digit(character_reference_code_, 16, hex_value(c));
  } else if (c == ';') {
    state_ = State::NumericCharacterReferenceEnd;
  } else {
    reconsume_in(State::NumericCharacterReferenceEnd);
  }
}

void Tokenizer::decimal_character_reference_state() {
  const int c = consume();
  if (is_digit(c)) {
    character_reference_code_ = add_digit(character_reference_code_, 10, c - '0');
  } else if (c == ';') {
    state_ = State::NumericCharacterReferenceEnd;
  } else {
    reconsume_in(State::NumericCharacterReferenceEnd);
  }
}

void Tokenizer::numeric_character_reference_end_state() {
  temporary_buffer_.clear();
  text::append_utf8(temporary_buffer_, numeric_reference_value(character_reference_code_));
  flush_character_reference();
  state_ = return_state_;
}

}  // namespace tavrell_downloader::web::html
