#include "ui/progress_line.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tavrell_downloader::ui {
namespace {

std::string plain(const terminal::Line& line) {
  std::string out;
  for (const terminal::Span& span : line.spans) out += span.text;
  return out;
}

struct Case {
  ProgressBar bar;
  std::uint64_t position;
  std::uint64_t length;
  std::string expected;
  std::size_t columns = 120;
};

class BarLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(BarLineTest, FollowsTheTemplate) {
  EXPECT_EQ(plain(bar_line(GetParam().bar, GetParam().position, GetParam().length, GetParam().columns,
                           terminal::unicode_glyphs)),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, BarLineTest,
    ::testing::Values(
        Case{ProgressBar::Download, 0, 4,
             ">--------------------------------------- 0/4 downloading"},
        Case{ProgressBar::Download, 1, 4,
             "==========>----------------------------- 1/4 downloading"},
        Case{ProgressBar::Download, 4, 4,
             "======================================== 4/4 downloading"},
        // An empty batch is complete from the start.
        Case{ProgressBar::Download, 0, 0,
             "======================================== 0/0 downloading"},
        Case{ProgressBar::Discovery, 2, 3,
             "==========================>------------- "
             "Collecting invoice download links — 2/3 orders"},
        // Counts near the top of the range do not overflow the bar's arithmetic.
        Case{ProgressBar::Download, UINT64_MAX / 2, UINT64_MAX,
             "===================>-------------------- 9223372036854775807/18446744073709551615 "
             "downloading"},
        // The bar gives up cells so that the line fits a narrow terminal, down to ten.
        Case{ProgressBar::Download, 2, 4, "====================>------------------- 2/4 downloading", 200},
        Case{ProgressBar::Download, 2, 4, "============>----------- 2/4 downloading", 40},
        Case{ProgressBar::Discovery, 1, 2, "=====>---- Collecting invoice download links — 1/2 orders", 40}));

TEST(BarLine, AsciiGlyphsWhereTheTerminalIsNotUtf8) {
  EXPECT_EQ(plain(bar_line(ProgressBar::Discovery, 0, 0, 57, terminal::ascii_glyphs)),
            "========== Collecting invoice download links - 0/0 orders");
  EXPECT_EQ(plain(spinner_line(3, terminal::ascii_glyphs)), "\\ Listing orders...");
}

TEST(BarLine, ColoursDonePartAndRemainingPartApart) {
  const terminal::Line line = bar_line(ProgressBar::Download, 1, 2, 80, terminal::unicode_glyphs);
  ASSERT_GE(line.spans.size(), 2u);
  EXPECT_EQ(line.spans[0].text, "====================>");
  EXPECT_EQ(line.spans[0].style, terminal::Style::BarDone);
  EXPECT_EQ(line.spans[1].text, std::string(19, '-'));
  EXPECT_EQ(line.spans[1].style, terminal::Style::BarRemaining);
}

TEST(SpinnerLine, AnimatesTheGlyphAndKeepsTheText) {
  EXPECT_NE(plain(spinner_line(0, terminal::unicode_glyphs)), plain(spinner_line(1, terminal::unicode_glyphs)));
  EXPECT_TRUE(plain(spinner_line(7, terminal::unicode_glyphs)).ends_with(" Listing orders…"));
}

}  // namespace
}  // namespace tavrell_downloader::ui
