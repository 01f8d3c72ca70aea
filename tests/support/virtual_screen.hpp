#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrell_downloader::test_support {

// A small terminal emulator for assertions about what the user would see: it applies the
// bytes a program wrote (text with automatic wrapping at the right margin, carriage return,
// line feed, and the cursor movement and erase sequences prompts use) to a grid of cells.
// Rows that scroll off the top of the screen are kept as a terminal's scrollback is, so every
// row ever written stays visible to the test; but as on a real terminal, the cursor cannot
// move up into them.
class VirtualScreen {
 public:
  explicit VirtualScreen(std::size_t columns, std::size_t height = 1000)
      : columns_(columns), height_(height) {}

  void feed(std::string_view bytes);
  // A narrower terminal rewraps every row that no longer fits, as most terminals do, and
  // the cursor moves with its text.
  void set_columns(std::size_t columns);
  void set_height(std::size_t height) { height_ = height; }

  // Every row up to the last one written, without trailing spaces.
  std::vector<std::string> rows() const;
  // The rows joined with line breaks.
  std::string text() const;
  std::size_t count(std::string_view needle) const;

  // Where the next character would go: an index into rows() (which may be one past its
  // end, on a row nothing was written to yet) and a column.
  std::size_t cursor_row() const { return cursor_row_; }
  std::size_t cursor_column() const { return cursor_column_; }

 private:
  struct Cell {
    std::string glyph;  // empty: blank, or the right half of a wide character
  };

  void print(char32_t c);
  void control_sequence(std::string_view parameters, char final_byte);
  std::vector<Cell>& row(std::size_t index);
  void move_down(std::size_t rows);
  // The first row on screen; those above it are scrollback.
  std::size_t top() const {
    return cursor_row_limit_ + 1 > height_ ? cursor_row_limit_ + 1 - height_ : 0;
  }
  void erase_line_from(std::size_t column);

  std::size_t columns_;
  std::size_t height_;
  std::size_t cursor_row_limit_ = 0;  // the lowest row the cursor has been on
  std::vector<std::vector<Cell>> grid_;
  std::size_t cursor_row_ = 0;
  std::size_t cursor_column_ = 0;
  std::string pending_;  // an unfinished escape sequence or UTF-8 character
};

// The text of a byte stream with escape sequences removed.
std::string strip_escape_sequences(std::string_view bytes);

}  // namespace tavrell_downloader::test_support
