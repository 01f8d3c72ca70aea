#include "ui/terminal/select_prompt.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrell_downloader::ui::terminal {
namespace {

const std::vector<std::string> labels = {"one", "two",   "three", "four", "five",
                                         "six", "seven", "eight", "nine"};

// The entry rows of the frame as "> label" or "  label", without the question and help.
std::vector<std::string> entry_rows(const SelectPrompt& prompt) {
  const Frame frame = prompt.frame();
  std::vector<std::string> rows;
  for (std::size_t i = 1; i + 1 < frame.lines.size(); ++i) {
    std::string row;
    for (const Span& span : frame.lines[i].spans) row += span.text;
    rows.push_back(row);
  }
  return rows;
}

void press(SelectPrompt& prompt, KeyCode code, int times = 1) {
  for (int i = 0; i < times; ++i) prompt.handle(Key{.code = code, .character = 0});
}

TEST(SelectPrompt, ShowsEveryEntryWhenTheRowsHoldThemAll) {
  for (const std::size_t rows : {labels.size(), labels.size() + 5}) {
    SelectPrompt prompt("Pick", labels, rows);
    EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"> one", "  two", "  three", "  four", "  five",
                                                            "  six", "  seven", "  eight", "  nine"}))
        << rows << " rows";
  }
}

// A list that does not fit says how many entries are out of sight, above and below.
TEST(SelectPrompt, ScrollsWithTheHighlightAndCountsTheHiddenEntries) {
  SelectPrompt prompt("Pick", labels, 7);
  EXPECT_EQ(entry_rows(prompt),
            (std::vector<std::string>{"> one", "  two", "  three", "  four", "  five", "  ↓ 4 more"}));
  press(prompt, KeyCode::Down, 6);
  EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"  ↑ 2 more", "  three", "  four", "  five", "  six",
                                                          "> seven", "  ↓ 2 more"}));
  press(prompt, KeyCode::Down, 2);
  EXPECT_EQ(entry_rows(prompt),
            (std::vector<std::string>{"  ↑ 4 more", "  five", "  six", "  seven", "  eight", "> nine"}));
  press(prompt, KeyCode::Down);  // wraps to the top
  EXPECT_EQ(entry_rows(prompt).front(), "> one");
  press(prompt, KeyCode::PageDown, 3);  // stops at the end
  EXPECT_EQ(entry_rows(prompt).back(), "> nine");
}

TEST(SelectPrompt, AsciiGlyphsWhereTheTerminalIsNotUtf8) {
  SelectPrompt prompt("Pick", labels, 4, ascii_glyphs);
  press(prompt, KeyCode::Down, 2);
  const Frame frame = prompt.frame();
  std::string text;
  for (const Line& line : frame.lines) {
    for (const Span& span : line.spans) text += span.text;
    text += '\n';
  }
  EXPECT_TRUE(text.contains("  ^ 1 more\n")) << text;
  EXPECT_TRUE(text.contains("  v 6 more\n")) << text;
  EXPECT_TRUE(text.ends_with("up/down to move, enter to select, type to filter\n")) << text;
}

TEST(SelectPrompt, TypingFiltersAndPutsTheHighlightOnTheFirstMatch) {
  SelectPrompt prompt("Pick", labels, 7);
  press(prompt, KeyCode::Down, 3);
  prompt.handle(Key{.code = KeyCode::Character, .character = U'E'});
  EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"> one", "  three", "  five", "  seven",
                                                          "  eight", "  nine"}));
  prompt.handle(Key{.code = KeyCode::Character, .character = U'N'});
  EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"> seven"}));
  EXPECT_EQ(prompt.handle(Key{.code = KeyCode::Enter, .character = 0}), 6u);
}

}  // namespace
}  // namespace tavrell_downloader::ui::terminal
