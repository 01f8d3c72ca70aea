#include "web/encoding/iso_2022_jp_decoder.hpp"

#include <optional>
#include <utility>

#include "web/encoding/byte_queue.hpp"
#include "web/encoding/code_point_index.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

enum class State { Ascii, Roman, Katakana, LeadByte, TrailByte, EscapeStart, Escape };

constexpr int end_of_queue = -1;
constexpr int escape = 0x1B;

// What a byte stands for in the one-byte character sets. Shift-out and shift-in would switch
// to sets this encoding does not have, so they are errors like any other stray byte.
std::optional<char32_t> one_byte_code_point(State state, unsigned char byte) {
  if (state == State::Katakana) {
    if (byte_in(byte, 0x21, 0x5F)) return 0xFF61 - 0x21 + byte;
    return std::nullopt;
  }
  if (state == State::Roman && byte == 0x5C) return U'\u00A5';  // yen sign
  if (state == State::Roman && byte == 0x7E) return U'\u203E';  // overline
  if (!is_ascii_byte(byte) || byte == 0x0E || byte == 0x0F) return std::nullopt;
  return byte;
}

// The character set an escape sequence (ESC, lead, byte) switches to, if any.
std::optional<State> designated_state(unsigned char lead, int byte) {
  if (lead == '(' && byte == 'B') return State::Ascii;
  if (lead == '(' && byte == 'J') return State::Roman;
  if (lead == '(' && byte == 'I') return State::Katakana;
  if (lead == '$' && (byte == '@' || byte == 'B')) return State::LeadByte;
  return std::nullopt;
}

class Decoder {
 public:
  explicit Decoder(std::string_view bytes) : queue_(bytes), out_(bytes.size()) {}

  std::string run() && {
    // The end of the bytes is read like a byte: some states still owe an error there.
    while (!finished_) step(queue_.at_end() ? end_of_queue : queue_.read());
    return std::move(out_).take();
  }

 private:
  void step(int byte) {
    switch (state_) {
      case State::Ascii:
      case State::Roman:
      case State::Katakana:
      case State::LeadByte: return character_start(byte);
      case State::TrailByte: return trail_byte(byte);
      case State::EscapeStart: return escape_start(byte);
      case State::Escape: return escape_sequence(byte);
    }
  }

  void character_start(int byte) {
    if (byte == escape) {
      state_ = State::EscapeStart;
      return;
    }
    if (byte == end_of_queue) {
      finished_ = true;
      return;
    }
    output_ = false;
    const auto value = static_cast<unsigned char>(byte);
    if (state_ != State::LeadByte) return out_.append(one_byte_code_point(state_, value));
    if (!byte_in(value, 0x21, 0x7E)) return error();
    lead_ = value;
    state_ = State::TrailByte;
  }

  void trail_byte(int byte) {
    if (byte == escape) {
      // The escape sequence is still read: it says how the rest goes on.
      state_ = State::EscapeStart;
      return error();
    }
    state_ = State::LeadByte;
    if (byte == end_of_queue || !byte_in(static_cast<unsigned char>(byte), 0x21, 0x7E)) return error();
    out_.append(jis0208_index.code_point((lead_ - 0x21) * 94 + byte - 0x21));
  }

  void escape_start(int byte) {
    if (byte == '$' || byte == '(') {
      lead_ = static_cast<unsigned char>(byte);
      state_ = State::Escape;
      return;
    }
    if (byte != end_of_queue) queue_.put_back();
    abandon_escape();
  }

  void escape_sequence(int byte) {
    if (const auto state = designated_state(lead_, byte)) {
      state_ = output_state_ = *state;
      // Two switches with no character between them could hide text from a filter that
      // reads the switches differently; the second one counts as an error.
      const bool switched_twice = output_;
      output_ = true;
      if (switched_twice) error();
      return;
    }
    // Neither the lead nor this byte belong to an escape sequence: both are read again.
    queue_.put_back(byte == end_of_queue ? 1 : 2);
    abandon_escape();
  }

  void abandon_escape() {
    output_ = false;
    state_ = output_state_;
    error();
  }

  void error() { out_.append_error(); }

  ByteQueue queue_;
  DecodedText out_;
  State state_ = State::Ascii;
  State output_state_ = State::Ascii;  // the character set the last escape sequence chose
  unsigned char lead_ = 0;
  bool output_ = false;  // an escape sequence has just switched sets, with no character since
  bool finished_ = false;
};

}  // namespace

std::string decode_iso_2022_jp(std::string_view bytes) { return Decoder(bytes).run(); }

}  // namespace tavrell_downloader::web::encoding
