#include "ui/terminal/key_decoder.hpp"

#include "text/utf8.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr char escape = '\x1b';

Key key(KeyCode code) { return Key{.code = code, .character = 0}; }

std::optional<Key> single_byte_key(unsigned char byte) {
  switch (byte) {
    case 0x03:
      return key(KeyCode::Interrupt);
    case 0x12:
      return key(KeyCode::ToggleReveal);
    case '\r':
    case '\n':
      return key(KeyCode::Enter);
    case 0x7F:
    case 0x08:
      return key(KeyCode::Backspace);
    default:
      break;
  }
  if (byte < 0x20) return key(KeyCode::Ignored);
  if (byte < 0x80) return Key{.code = KeyCode::Character, .character = byte};
  return std::nullopt;
}

KeyCode control_sequence_key(std::string_view parameters, char final_byte) {
  switch (final_byte) {
    case 'A':
      return KeyCode::Up;
    case 'B':
      return KeyCode::Down;
    case 'C':
      return KeyCode::Right;
    case 'D':
      return KeyCode::Left;
    case 'H':
      return KeyCode::Home;
    case 'F':
      return KeyCode::End;
    case '~':
      break;
    default:
      return KeyCode::Ignored;
  }
  const std::string_view number = parameters.substr(0, parameters.find(';'));
  if (number == "1" || number == "7") return KeyCode::Home;
  if (number == "4" || number == "8") return KeyCode::End;
  if (number == "3") return KeyCode::Delete;
  if (number == "5") return KeyCode::PageUp;
  if (number == "6") return KeyCode::PageDown;
  return KeyCode::Ignored;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) { buffer_ += bytes; }

std::optional<Key> KeyDecoder::next() {
  if (buffer_.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(buffer_[0]);
  if (lead == escape) return next_escape_sequence();
  if (const auto simple = single_byte_key(lead)) return consume(1, *simple);
  return next_utf8_character();
}

KeyDecoder::Pending KeyDecoder::pending() const {
  if (buffer_.empty()) return Pending::None;
  if (buffer_.size() == 1 && buffer_[0] == escape) return Pending::LoneEscape;
  return Pending::Partial;
}

std::optional<Key> KeyDecoder::expire() {
  const Pending state = pending();
  buffer_.clear();
  if (state == Pending::LoneEscape) return key(KeyCode::Escape);
  return std::nullopt;
}

std::optional<Key> KeyDecoder::next_escape_sequence() {
  if (buffer_.size() < 2) return std::nullopt;
  switch (buffer_[1]) {
    case '[':
      return next_control_sequence();
    case 'O':
      // SS3 form, sent for arrows and Home/End in application cursor mode.
      if (buffer_.size() < 3) return std::nullopt;
      return consume(3, key(control_sequence_key("", buffer_[2])));
    case escape:
      return consume(1, key(KeyCode::Escape));
    default:
      // Alt with a key: no prompt uses it. A following UTF-8 character stays a character.
      return static_cast<unsigned char>(buffer_[1]) < 0x80 ? consume(2, key(KeyCode::Ignored))
                                                           : consume(1, key(KeyCode::Ignored));
  }
}

std::optional<Key> KeyDecoder::next_control_sequence() {
  // ESC [ parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F), one final byte.
  for (std::size_t i = 2; i < buffer_.size(); ++i) {
    const auto byte = static_cast<unsigned char>(buffer_[i]);
    if (byte >= 0x40 && byte <= 0x7E) {
      const std::string_view parameters = std::string_view(buffer_).substr(2, i - 2);
      return consume(i + 1, key(control_sequence_key(parameters, static_cast<char>(byte))));
    }
    if (byte < 0x20 || byte > 0x3F) return consume(i, key(KeyCode::Ignored));
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::next_utf8_character() {
  const std::size_t length = utf8_length(static_cast<unsigned char>(buffer_[0]));
  if (buffer_.size() < length) {
    for (std::size_t i = 1; i < buffer_.size(); ++i) {
      if ((static_cast<unsigned char>(buffer_[i]) & 0xC0) != 0x80) {
        return consume(1, key(KeyCode::Ignored));
      }
    }
    return std::nullopt;
  }
  std::size_t position = 0;
  const char32_t c = text::decode_next(buffer_, position);
  const bool decoded =
      c != text::replacement_character || std::string_view(buffer_).substr(0, position) == "\uFFFD";
  if (!decoded || text::is_control_character(c)) return consume(position, key(KeyCode::Ignored));
  return consume(position, Key{.code = KeyCode::Character, .character = c});
}

Key KeyDecoder::consume(std::size_t length, Key result) {
  buffer_.erase(0, length);
  return result;
}

}  // namespace tavrell_downloader::ui::terminal
