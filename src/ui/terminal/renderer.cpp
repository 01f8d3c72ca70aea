#include "ui/terminal/renderer.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace tavrell_downloader::ui::terminal {
namespace {

struct Screenful {
  std::vector<Row> rows;
  std::size_t cursor_row = 0;
  std::size_t cursor_cell = 0;
};

// A row may fill the terminal's whole width: terminals hold the wrap back until the next
// character arrives, and the next row always starts with "\r\n".
Screenful lay_out_frame(const Frame& frame, int columns, const Capabilities& capabilities) {
  const auto max_cells = static_cast<std::size_t>(std::max(columns, 1));
  Screenful result;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const bool has_cursor = frame.cursor && frame.cursor->line == i;
    LaidOutLine laid = lay_out(frame.lines[i], max_cells, capabilities,
                               has_cursor ? std::optional(frame.cursor->cells) : std::nullopt);
    if (has_cursor) {
      result.cursor_row = result.rows.size() + laid.cursor_row;
      result.cursor_cell = laid.cursor_cell;
    }
    for (Row& row : laid.rows) result.rows.push_back(std::move(row));
  }
  if (result.rows.empty()) result.rows.emplace_back();
  if (!frame.cursor) {
    result.cursor_row = result.rows.size() - 1;
    result.cursor_cell = result.rows.back().cells;
  }
  return result;
}

// Rows above the top of the screen cannot be reached again, so a frame keeps to the
// screen's height: the rows from its top, or those ending at the cursor when it is lower.
void fit_to_height(Screenful& screen, int height) {
  const auto max_rows = static_cast<std::size_t>(std::max(height, 1));
  if (screen.rows.size() <= max_rows) return;
  const std::size_t first = screen.cursor_row < max_rows ? 0 : screen.cursor_row + 1 - max_rows;
  screen.rows.erase(screen.rows.begin() + static_cast<std::ptrdiff_t>(first + max_rows),
                    screen.rows.end());
  screen.rows.erase(screen.rows.begin(), screen.rows.begin() + static_cast<std::ptrdiff_t>(first));
  screen.cursor_row -= first;
}

std::size_t rows_taken(std::size_t cells, std::size_t columns) {
  return std::max<std::size_t>(1, (cells + columns - 1) / columns);
}

std::string join_rows(const std::vector<Row>& rows, bool plain) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += "\r\n";
    out += plain ? rows[i].plain : rows[i].text;
  }
  return out;
}

}  // namespace

std::string Renderer::draw(const Frame& frame, platform::TerminalSize size) {
  const int columns = size.columns;
  Screenful screen = lay_out_frame(frame, columns, capabilities_);
  // A shared screen keeps a row below the frame for the cursor.
  if (capabilities_.cursor_movement) fit_to_height(screen, size.rows - (capabilities_.shared_screen ? 1 : 0));
  std::string out = capabilities_.cursor_movement
                        ? draw_moving(screen.rows, screen.cursor_row, screen.cursor_cell, columns)
                        : draw_dumb(screen.rows, screen.cursor_row, screen.cursor_cell);
  previous_ = std::move(screen.rows);
  columns_ = columns;
  drawn_ = true;
  return out;
}

std::string Renderer::finish(const Frame& record, platform::TerminalSize size) {
  Frame final_frame = record;
  final_frame.cursor.reset();
  std::string out = draw(final_frame, size);
  out += leave_sequence();
  forget();
  return out;
}

std::string Renderer::clear(platform::TerminalSize size) {
  std::string out = erase_sequence(size);
  forget();
  return out;
}

std::string Renderer::erase_sequence(platform::TerminalSize size) const {
  if (!drawn_) return {};
  if (capabilities_.cursor_movement) return back_to_top(size.columns) + "\x1b[J";
  return "\r" + std::string(previous_.empty() ? 0 : previous_.back().cells, ' ') + "\r";
}

std::string Renderer::leave_sequence() const {
  // On a shared screen the cursor already rests on the row below the frame.
  if (!drawn_ || parked_below_frame()) return {};
  std::string out;
  const std::size_t rows_below = previous_.size() - 1 - rows_above_cursor_;
  if (capabilities_.cursor_movement && rows_below > 0) out = fmt::format("\x1b[{}B", rows_below);
  return out + "\r\n";
}

// After the terminal became narrower, most terminals rewrap the rows already drawn, so
// the rows above the cursor are counted again in the new width.
std::string Renderer::back_to_top(int columns) const {
  std::size_t rows_up = rows_above_cursor_;
  if (drawn_ && columns > 0 && columns < columns_) {
    const auto width = static_cast<std::size_t>(columns);
    rows_up = cursor_cell_ / width;
    for (std::size_t i = 0; i < rows_above_cursor_; ++i)
      rows_up += rows_taken(previous_[i].cells, width);
  }
  std::string out = "\r";
  if (rows_up > 0) out += fmt::format("\x1b[{}A", rows_up);
  return out;
}

void Renderer::forget() {
  rows_above_cursor_ = 0;
  previous_.clear();
  drawn_ = false;
}

std::string Renderer::draw_moving(const std::vector<Row>& rows, std::size_t cursor_row,
                                  std::size_t cursor_cell, int columns) {
  std::string out = back_to_top(columns) + "\x1b[J";
  out += join_rows(rows, false);
  if (capabilities_.shared_screen) {
    out += "\r\n";
    rows_above_cursor_ = rows.size();
    cursor_cell_ = 0;
    return out;
  }
  cursor_cell_ = cursor_cell;
  const std::size_t rows_up = rows.size() - 1 - cursor_row;
  if (rows_up > 0) out += fmt::format("\x1b[{}A", rows_up);
  out += "\r";
  if (cursor_cell > 0) out += fmt::format("\x1b[{}C", cursor_cell);
  rows_above_cursor_ = cursor_row;
  return out;
}

// Without cursor movement only the row the cursor is on can be redrawn, by a carriage
// return and spaces over the old text; any other change prints the frame anew below.
std::string Renderer::draw_dumb(const std::vector<Row>& rows, std::size_t cursor_row,
                                std::size_t cursor_cell) {
  cursor_cell_ = cursor_cell;
  const bool only_last_row_changed =
      drawn_ && rows.size() == previous_.size() &&
      std::equal(rows.begin(), rows.end() - 1, previous_.begin(),
                 [](const Row& a, const Row& b) { return a.plain == b.plain; });
  std::string out;
  bool padded = false;
  if (only_last_row_changed) {
    const Row& old_row = previous_.back();
    out += "\r" + rows.back().plain;
    if (old_row.cells > rows.back().cells) {
      out += std::string(old_row.cells - rows.back().cells, ' ');
      padded = true;
    }
  } else {
    if (drawn_) out += "\r\n";
    out += join_rows(rows, true);
  }
  if (cursor_row == rows.size() - 1 && (padded || cursor_cell < rows.back().cells)) {
    out += "\r" + prefix_of_width(rows.back().plain, cursor_cell);
  }
  return out;
}

}  // namespace tavrell_downloader::ui::terminal
