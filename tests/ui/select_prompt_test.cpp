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

TEST(SelectPrompt, ShowsSevenEntriesAndScrollsWithTheHighlight) {
  SelectPrompt prompt("Pick", labels);
  EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"> one", "  two", "  three", "  four",
                                                          "  five", "  six", "  seven"}));
  press(prompt, KeyCode::Down, 8);
  EXPECT_EQ(entry_rows(prompt), (std::vector<std::string>{"  three", "  four", "  five", "  six",
                                                          "  seven", "  eight", "> nine"}));
  press(prompt, KeyCode::Down);  // wraps to the top
  EXPECT_EQ(entry_rows(prompt).front(), "> one");
  press(prompt, KeyCode::PageDown, 3);  // stops at the end
  EXPECT_EQ(entry_rows(prompt).back(), "> nine");
}

TEST(SelectPrompt, TypingFiltersAndPutsTheHighlightOnTheFirstMatch) {
  SelectPrompt prompt("Pick", labels);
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
