#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/terminal.hpp"
#include "ui/terminal/capabilities.hpp"
#include "ui/terminal/frame.hpp"
#include "ui/terminal/layout.hpp"

namespace tavrell_downloader::ui::terminal {

// Turns successive frames of one prompt into the bytes that replace the previous frame on
// screen. It returns bytes instead of writing them so that the drawing can be checked
// without a terminal.
//
// Every row is kept one cell short of the terminal's width: the terminal then never wraps
// a row by itself, so the number of rows to go back up is always known and a narrow
// terminal does not leave copies of a frame behind. For the same reason a frame never
// takes more rows than the terminal has: the rows around the cursor are kept. On a shared
// screen (Capabilities::shared_screen) the cursor rests below the frame instead of in it.
class Renderer {
 public:
  explicit Renderer(Capabilities capabilities) : capabilities_(capabilities) {}

  std::string draw(const Frame& frame, platform::TerminalSize size);

  // Replaces the frame with `record` for good and moves to the line below it.
  std::string finish(const Frame& record, platform::TerminalSize size);

  // Removes the frame from the screen. Without cursor movement only its last row can go.
  std::string clear(platform::TerminalSize size);

  // What clear() would write now, for a handler that must tidy the screen at once.
  std::string erase_sequence(platform::TerminalSize size) const;
  // What moves the cursor from where the last draw left it to a fresh line below the frame,
  // leaving the frame as it stands: for a program that ends while a prompt is open.
  std::string leave_sequence() const;

 private:
  std::string draw_moving(const std::vector<Row>& rows, std::size_t cursor_row,
                          std::size_t cursor_cell, int columns);
  std::string draw_dumb(const std::vector<Row>& rows, std::size_t cursor_row,
                        std::size_t cursor_cell);
  std::string back_to_top(int columns) const;
  void forget();
  bool parked_below_frame() const { return capabilities_.shared_screen && capabilities_.cursor_movement; }

  Capabilities capabilities_;
  // Rows between the top of the frame on screen and the row the cursor was left on.
  std::size_t rows_above_cursor_ = 0;
  std::size_t cursor_cell_ = 0;
  int columns_ = 0;  // the width the frame on screen was drawn for
  std::vector<Row> previous_;
  bool drawn_ = false;
};

}  // namespace tavrell_downloader::ui::terminal
