#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavrell_downloader::ui::terminal {

// What a piece of text is, not how it looks: the renderer decides the colour, and drops
// it where colour is unwanted.
enum class Style {
  Plain,
  Question,
  Marker,  // the "?" before a question and the arrow at the chosen entry
  Answer,
  Hint,
  Error,
  BarDone,
  BarRemaining,
};

struct Span {
  std::string text;
  Style style = Style::Plain;
};

// Text wider than the terminal either continues on the next row or is cut with "…" (list
// entries, so that every entry keeps exactly one row).
enum class Overflow { Wrap, Truncate };

struct Line {
  std::vector<Span> spans;
  Overflow overflow = Overflow::Wrap;
};

// Where the text cursor stands: a line of the frame and a count of terminal cells from
// that line's start.
struct CursorPosition {
  std::size_t line = 0;
  std::size_t cells = 0;
};

// Everything a prompt shows at one moment.
struct Frame {
  std::vector<Line> lines;
  std::optional<CursorPosition> cursor;  // absent: after the last line's text
};

}  // namespace tavrell_downloader::ui::terminal
