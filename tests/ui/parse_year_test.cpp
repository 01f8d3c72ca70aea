#include "ui/parse_year.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tavrell_downloader::ui {
namespace {

constexpr std::int32_t max_year = 2026;
const std::string not_a_number = "Enter a calendar year as a number.";
const std::string out_of_range = "Enter a year from 1 through 2026.";

struct Case {
  std::string text;
  std::expected<std::int32_t, std::string> expected;
};

class ParseYearTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseYearTest, ReadsTheYearOrGivesTheMessage) {
  EXPECT_EQ(parse_year(GetParam().text, max_year), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseYearTest,
    ::testing::Values(
        Case{"2024", 2024}, Case{"  2024\t", 2024}, Case{"+2024", 2024},
        Case{"\u3000"
             "2024\u00a0",
             2024},
        Case{"1", 1}, Case{"2026", 2026}, Case{"0024", 24}, Case{"", std::unexpected(not_a_number)},
        Case{"   ", std::unexpected(not_a_number)}, Case{"+", std::unexpected(not_a_number)},
        Case{"-", std::unexpected(not_a_number)}, Case{"+-5", std::unexpected(not_a_number)},
        Case{"++5", std::unexpected(not_a_number)}, Case{"20 24", std::unexpected(not_a_number)},
        Case{"2024a", std::unexpected(not_a_number)},
        Case{"zwanzig", std::unexpected(not_a_number)},
        Case{"２０２４", std::unexpected(not_a_number)},
        Case{"2147483648", std::unexpected(not_a_number)},
        Case{"-2147483649", std::unexpected(not_a_number)},
        Case{"2147483647", std::unexpected(out_of_range)}, Case{"0", std::unexpected(out_of_range)},
        Case{"-0", std::unexpected(out_of_range)}, Case{"-5", std::unexpected(out_of_range)},
        Case{"2027", std::unexpected(out_of_range)}));

}  // namespace
}  // namespace tavrell_downloader::ui
