#include "ui/terminal/layout.hpp"

#include <string_view>

#include "text/display_width.hpp"
#include "text/utf8.hpp"
#include "ui/terminal/glyphs.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

std::string_view colour_of(Style style) {
  switch (style) {
    case Style::Plain:
      return {};
    case Style::Question:
      return "\x1b[1m";
    case Style::Marker:
    case Style::Answer:
    case Style::BarDone:
      return "\x1b[36m";
    case Style::Hint:
      return "\x1b[2;36m";
    case Style::Error:
      return "\x1b[31m";
    case Style::BarRemaining:
      return "\x1b[34m";
  }
  return {};
}

constexpr std::string_view reset_colour = "\x1b[0m";

char32_t displayable(char32_t c, const Glyphs& glyphs) {
  return text::is_control_character(c) ? glyphs.replacement : c;
}

std::size_t line_width(const Line& line) {
  std::size_t width = 0;
  for (const Span& span : line.spans) width += text::display_width(span.text);
  return width;
}

class RowBuilder {
 public:
  RowBuilder(std::size_t max_cells, bool colour) : max_cells_(max_cells), colour_(colour) {
    rows_.emplace_back();
  }

  void set_style(Style style) {
    close_colour();
    style_ = style;
    open_colour();
  }

  // Starts a new row when the character does not fit in this one.
  void append(char32_t c) {
    const auto width = static_cast<std::size_t>(text::display_width(c));
    if (rows_.back().cells + width > max_cells_) {
      close_colour();
      rows_.emplace_back();
      open_colour();
    }
    Row& row = rows_.back();
    text::append_utf8(row.text, c);
    text::append_utf8(row.plain, c);
    row.cells += width;
  }

  std::size_t row_count() const { return rows_.size(); }
  std::size_t cells_in_row() const { return rows_.back().cells; }

  std::vector<Row> finish() {
    close_colour();
    return std::move(rows_);
  }

 private:
  void open_colour() {
    if (colour_) rows_.back().text += colour_of(style_);
  }
  void close_colour() {
    if (colour_ && !colour_of(style_).empty()) rows_.back().text += reset_colour;
  }

  std::size_t max_cells_;
  bool colour_;
  Style style_ = Style::Plain;
  std::vector<Row> rows_;
};

}  // namespace

LaidOutLine lay_out(const Line& line, std::size_t max_cells, const Capabilities& capabilities,
                    std::optional<std::size_t> cursor_cells) {
  max_cells = std::max<std::size_t>(max_cells, 1);
  const Glyphs& glyphs = glyphs_for(capabilities.unicode);
  const bool truncate = line.overflow == Overflow::Truncate && line_width(line) > max_cells;
  // A cut line keeps its last cells for the ellipsis.
  const std::size_t ellipsis_cells = text::display_width(glyphs.ellipsis);
  const std::size_t text_cells =
      !truncate ? max_cells : (max_cells > ellipsis_cells ? max_cells - ellipsis_cells : 0);
  RowBuilder builder(max_cells, capabilities.colour);
  LaidOutLine result;
  std::size_t cells_so_far = 0;
  // The cursor stands before the next character, so it goes to the next row with that
  // character when the character does not fit in this one.
  auto place_cursor = [&](std::size_t next_width) {
    if (!cursor_cells || *cursor_cells != cells_so_far) return;
    const bool wraps = builder.cells_in_row() + std::max<std::size_t>(next_width, 1) > max_cells;
    result.cursor_row = builder.row_count() - (wraps ? 0 : 1);
    result.cursor_cell = wraps ? 0 : builder.cells_in_row();
  };
  bool cut = false;
  for (const Span& span : line.spans) {
    builder.set_style(span.style);
    std::size_t position = 0;
    while (!cut && position < span.text.size()) {
      const char32_t c = displayable(text::decode_next(span.text, position), glyphs);
      const auto width = static_cast<std::size_t>(text::display_width(c));
      cut = truncate && builder.cells_in_row() + width > text_cells;
      if (cut) break;
      place_cursor(width);
      builder.append(c);
      cells_so_far += width;
    }
  }
  if (truncate) {
    builder.set_style(Style::Plain);
    std::size_t position = 0;
    while (position < glyphs.ellipsis.size()) builder.append(text::decode_next(glyphs.ellipsis, position));
  }
  place_cursor(0);
  result.rows = builder.finish();
  if (result.cursor_row >= result.rows.size()) result.rows.emplace_back();
  return result;
}

std::string prefix_of_width(const std::string& plain, std::size_t cells) {
  std::size_t position = 0;
  std::size_t used = 0;
  while (position < plain.size()) {
    std::size_t next = position;
    used += static_cast<std::size_t>(text::display_width(text::decode_next(plain, next)));
    if (used > cells) break;
    position = next;
  }
  return plain.substr(0, position);
}

}  // namespace tavrell_downloader::ui::terminal
