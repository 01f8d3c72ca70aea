#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "ui/terminal/capabilities.hpp"
#include "ui/terminal/frame.hpp"

namespace tavrell_downloader::ui::terminal {

// One row of the screen, ready to write: no row is wider than the limit it was laid out
// for, so the terminal never wraps on its own and the renderer always knows how many rows
// it has drawn.
struct Row {
  std::string text;   // with colour sequences when asked for
  std::string plain;  // the same without them
  std::size_t cells = 0;
};

struct LaidOutLine {
  std::vector<Row> rows;
  // Where CursorPosition::cells of this line landed: row index and cell in that row.
  std::size_t cursor_row = 0;
  std::size_t cursor_cell = 0;
};

// Lays `line` out in rows of at most `max_cells` cells (at least 1), in colour when the
// capabilities allow it. Control characters are shown as the replacement glyph, and a cut
// line ends in the ellipsis glyph.
LaidOutLine lay_out(const Line& line, std::size_t max_cells, const Capabilities& capabilities,
                    std::optional<std::size_t> cursor_cells = std::nullopt);

// The leading part of a plain text that fits in `cells` terminal cells.
std::string prefix_of_width(const std::string& plain, std::size_t cells);

}  // namespace tavrell_downloader::ui::terminal
