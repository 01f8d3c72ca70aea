#include "ui/terminal/renderer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/virtual_screen.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

using test_support::VirtualScreen;

Frame text_frame(std::vector<std::string> lines, std::optional<CursorPosition> cursor = {}) {
  Frame frame;
  for (std::string& text : lines) frame.lines.push_back(Line{.spans = {Span{std::move(text)}}});
  frame.cursor = cursor;
  return frame;
}

platform::TerminalSize width(int columns) { return {.columns = columns, .rows = 100}; }

constexpr Capabilities full{.colour = true, .cursor_movement = true};
constexpr Capabilities dumb{.colour = false, .cursor_movement = false};

TEST(Renderer, EachFrameReplacesTheLastOneEvenWhenRowsWrap) {
  VirtualScreen screen(12);
  screen.feed("before\r\n");
  Renderer renderer(full);
  // A growing, then shrinking frame whose first line wraps over several rows.
  for (const std::string_view typed :
       {"ab", "abcdefghijklmnop", "abcdefghijklmnopqrstuvwxyz", "a"}) {
    screen.feed(renderer.draw(text_frame({"? Name: " + std::string(typed), "hint"}), width(12)));
  }
  screen.feed(renderer.finish(text_frame({"? Name: a"}), width(12)));
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"before", "? Name: a"}));
}

TEST(Renderer, PutsTheCursorInsideAWrappedLineWithWideCharacters) {
  struct Case {
    std::size_t cursor_cells;
    std::vector<std::string> rows_after_typing_x;
  };
  // "? 山田太郎山田" is 14 cells; the first row takes 9 at most (the width), so the wide
  // "郎" that would straddle the margin starts the second row, and a cursor before it
  // stands there too.
  for (const Case& c :
       {Case{8, {"? 山田太", "X 山田", "below"}}, Case{14, {"? 山田太", "郎山田X", "below"}},
        Case{4, {"? 山X 太", "郎山田", "below"}}}) {
    VirtualScreen screen(9);
    Renderer renderer(full);
    screen.feed(renderer.draw(
        text_frame({"? 山田太郎山田", "below"}, CursorPosition{.line = 0, .cells = c.cursor_cells}),
        width(9)));
    screen.feed("X");
    EXPECT_EQ(screen.rows(), c.rows_after_typing_x) << c.cursor_cells;
  }
}

TEST(Renderer, TruncatedLinesKeepOneRowAndEndInAnEllipsis) {
  VirtualScreen screen(9);
  Renderer renderer(full);
  Frame frame = text_frame({"? q"});
  frame.lines.push_back(
      Line{.spans = {Span{"Download invoices for a year"}}, .overflow = Overflow::Truncate});
  screen.feed(renderer.draw(frame, width(9)));
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"? q", "Download…"}));
}

TEST(Renderer, ColourIsLeftOutWhenNotWanted) {
  const Frame frame{.lines = {Line{.spans = {Span{"error", Style::Error}}}}, .cursor = {}};
  EXPECT_NE(Renderer(full).draw(frame, width(80)).find("\x1b[31m"), std::string::npos);
  const Capabilities no_colour{.colour = false, .cursor_movement = true};
  EXPECT_EQ(Renderer(no_colour).draw(frame, width(80)).find("m"), std::string::npos);
}

TEST(Renderer, DumbTerminalRedrawsTheCursorRowInPlaceWithoutEscapes) {
  VirtualScreen screen(80);
  Renderer renderer(dumb);
  std::string bytes;
  for (const std::string_view typed : {"20", "2024", "2"}) {
    const std::string line = "? Calendar year: " + std::string(typed);
    bytes += renderer.draw(text_frame({line}, CursorPosition{0, line.size()}), width(80));
  }
  bytes += renderer.finish(text_frame({"? Calendar year: 2"}), width(80));
  screen.feed(bytes);
  EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
  EXPECT_EQ(screen.rows(), (std::vector<std::string>{"? Calendar year: 2"}));
}

TEST(Renderer, DumbTerminalPrintsAChangedListAnewBelow) {
  VirtualScreen screen(80);
  Renderer renderer(dumb);
  screen.feed(
      renderer.draw(text_frame({"? Pick", "> one", "  two"}, CursorPosition{0, 7}), width(80)));
  screen.feed(
      renderer.draw(text_frame({"? Pick", "  one", "> two"}, CursorPosition{0, 7}), width(80)));
  const std::vector<std::string> rows = screen.rows();
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[3], "? Pick");
  EXPECT_EQ(rows[5], "> two");
}

}  // namespace
}  // namespace tavrell_downloader::ui::terminal
