#pragma once

#include "platform/terminal.hpp"

namespace tavrell_downloader::ui::terminal {

// What the drawing may use on the user's terminal.
struct Capabilities {
  bool colour = true;
  bool cursor_movement = true;
  bool unicode = true;  // UTF-8 text; otherwise the drawing keeps to ASCII glyphs
  // Another program may write to the same screen at any moment: standard output is
  // redirected, and its reader (`| tee out.txt`) prints the program's results there when
  // it likes. The cursor then rests at the start of the row below what is drawn, so that
  // those lines always begin on a row of their own.
  bool shared_screen = false;
};

// For drawing on standard error. NO_COLOR (set and not empty) turns colour off; TERM=dumb,
// or an error stream that is not a terminal (a file keeps the text readable), turns off
// colour and every cursor movement, leaving plain text and carriage returns. A locale whose
// character set is not UTF-8 gets ASCII glyphs. A redirected standard output makes the
// screen shared.
Capabilities error_output_capabilities();

// Whatever the program wrote to standard output belongs above what is drawn next: flushes
// it and, where it goes into a pipe, gives the reader at the other end a moment to take it.
void let_standard_output_through();

// The size of the terminal behind standard error now; 80 by 24 when it cannot be told.
platform::TerminalSize current_size();

}  // namespace tavrell_downloader::ui::terminal
