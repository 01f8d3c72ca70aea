#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/terminal/key.hpp"

namespace tavrell_downloader::ui::terminal {

// Turns the bytes of a terminal in raw mode into keys. Bytes may arrive in any split: a
// key is only produced once all of its bytes are in, so an escape sequence or a UTF-8
// character cut across two reads is never mistaken for something else.
class KeyDecoder {
 public:
  enum class Pending {
    None,
    LoneEscape,  // an ESC that is the Escape key unless more bytes follow soon
    Partial,     // the start of a sequence or character
  };

  void feed(std::string_view bytes);

  // The next complete key, or nothing when the buffered bytes do not form one yet.
  std::optional<Key> next();

  Pending pending() const;

  // No more bytes came in time: a lone ESC is the Escape key, an unfinished sequence is
  // dropped.
  std::optional<Key> expire();

 private:
  std::optional<Key> next_escape_sequence();
  std::optional<Key> next_control_sequence();
  std::optional<Key> next_utf8_character();
  Key consume(std::size_t length, Key key);

  std::string buffer_;
};

}  // namespace tavrell_downloader::ui::terminal
