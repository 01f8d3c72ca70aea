#include "calendar/date.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::calendar {
namespace {

using namespace std::chrono;

constexpr Date day(int y, unsigned m, unsigned d) { return Date{year{y}, month{m}, std::chrono::day{d}}; }

struct DateCase {
  std::string input;
  std::optional<Date> expected;
};

TEST(ParseDottedDate, AcceptsOnlyTheExactForm) {
  const DateCase cases[] = {
      {"01.03.2024", day(2024, 3, 1)},
      {"1.3.2024", day(2024, 3, 1)},
      {"29.02.2024", day(2024, 2, 29)},
      {"31.12.24", day(24, 12, 31)},
      {"29.02.2023", std::nullopt},
      {"31.02.2024", std::nullopt},
      {"00.01.2024", std::nullopt},
      {"01.13.2024", std::nullopt},
      {"001.03.2024", std::nullopt},
      {"01.03.20245", std::nullopt},
      {"01.03.2024 ", std::nullopt},
      {" 01.03.2024", std::nullopt},
      {"01.03.", std::nullopt},
      {"01-03-2024", std::nullopt},
      {"2024-03-01", std::nullopt},
      {"+1.03.2024", std::nullopt},
      {"\xef\xbc\x91.03.2024", std::nullopt},  // full-width digit one
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_dotted_date(c.input), c.expected) << c.input;
}

TEST(ParseIsoDate, AcceptsOnlyFourTwoTwoDigits) {
  const DateCase cases[] = {
      {"2024-03-01", day(2024, 3, 1)},
      {"0024-12-31", day(24, 12, 31)},
      {"2024-02-30", std::nullopt},
      {"2024-3-01", std::nullopt},
      {"24-03-01", std::nullopt},
      {"2024-03-01T", std::nullopt},
      {"2024/03/01", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_iso_date(c.input), c.expected) << c.input;
}

TEST(FormatIsoDate, PadsEveryComponent) {
  EXPECT_EQ(format_iso_date(day(2024, 3, 1)), "2024-03-01");
  EXPECT_EQ(format_iso_date(day(24, 12, 31)), "0024-12-31");
}

TEST(FormatRfc3339, WritesUtcWithSixFractionalDigits) {
  const auto time = sys_days{day(2026, 12, 15)} + hours{5} + minutes{4} + seconds{3} +
                    microseconds{7};
  EXPECT_EQ(format_rfc3339_utc_micros(time), "2026-12-15T05:04:03.000007Z");
  EXPECT_EQ(format_rfc3339_utc_micros(sys_days{day(1999, 12, 31)} + hours{23} + minutes{59} +
                                      seconds{59} + microseconds{999999} + nanoseconds{999}),
            "1999-12-31T23:59:59.999999Z");
  EXPECT_EQ(utc_date(sys_days{day(2024, 2, 29)} + hours{23}), day(2024, 2, 29));
}

}  // namespace
}  // namespace tavrell_downloader::calendar
