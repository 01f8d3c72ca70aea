#pragma once

#include "platform/terminal.hpp"

namespace tavrell_downloader::ui::terminal {

// What the drawing may use on the user's terminal.
struct Capabilities {
  bool colour = true;
  bool cursor_movement = true;
  bool unicode = true;  // UTF-8 text; otherwise the drawing keeps to ASCII glyphs
};

// For drawing on standard error. NO_COLOR (set and not empty) turns colour off; TERM=dumb,
// or an error stream that is not a terminal (a file keeps the text readable), turns off
// colour and every cursor movement, leaving plain text and carriage returns. A locale whose
// character set is not UTF-8 gets ASCII glyphs.
Capabilities error_output_capabilities();

// The size of the terminal behind standard error now; 80 by 24 when it cannot be told.
platform::TerminalSize current_size();

}  // namespace tavrell_downloader::ui::terminal
