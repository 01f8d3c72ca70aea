#pragma once

#include <chrono>
#include <expected>
#include <system_error>

#include "ui/terminal/key_decoder.hpp"

namespace tavrell_downloader::ui::terminal {

// How long an ESC may stand alone before it counts as the Escape key. Terminals send the
// bytes of an arrow key in one burst; a human pressing Escape sends nothing after it.
inline constexpr std::chrono::milliseconds lone_escape_delay{50};
// How long the rest of a started sequence or character may take before it is dropped.
inline constexpr std::chrono::milliseconds partial_key_delay{500};

// Reads keys from standard input in raw mode.
class KeyReader {
 public:
  std::expected<Key, std::error_code> read();

 private:
  KeyDecoder decoder_;
};

}  // namespace tavrell_downloader::ui::terminal
