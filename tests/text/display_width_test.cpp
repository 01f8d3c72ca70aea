#include "text/display_width.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tavrell_downloader::text {
namespace {

struct Case {
  std::string text;
  std::size_t cells;
};

class DisplayWidthTest : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayWidthTest, CountsTerminalCells) {
  EXPECT_EQ(display_width(GetParam().text), GetParam().cells) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayWidthTest,
                         ::testing::Values(Case{"", 0}, Case{"Exit", 4}, Case{"ä", 1},
                                           Case{"a\u0308", 1},   // a with a combining diaeresis
                                           Case{"山田", 4},      // CJK ideographs are wide
                                           Case{"ｱ", 1},         // halfwidth katakana is not
                                           Case{"Ａ", 2},        // fullwidth Latin is
                                           Case{"한", 2},        // a precomposed Hangul syllable
                                           Case{"a\u200bb", 2},  // zero width space
                                           Case{"\u00ad", 1},    // soft hyphen, drawn by terminals
                                           Case{"😀", 2}, Case{"…—", 2}, Case{"\xff", 1}));

}  // namespace
}  // namespace tavrell_downloader::text
