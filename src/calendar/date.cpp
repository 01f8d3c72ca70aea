#include "calendar/date.hpp"

#include <fmt/format.h>

#include "platform/local_time.hpp"

namespace tavrell_downloader::calendar {
namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Reads min_digits..max_digits ASCII digits at the front of `text` and drops them.
std::optional<int> take_number(std::string_view& text, std::size_t min_digits,
                               std::size_t max_digits) {
  std::size_t length = 0;
  while (length < text.size() && length < max_digits && is_ascii_digit(text[length])) {
    ++length;
  }
  if (length < min_digits) return std::nullopt;
  int value = 0;
  for (std::size_t i = 0; i < length; ++i) value = value * 10 + (text[i] - '0');
  text.remove_prefix(length);
  return value;
}

bool take_separator(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<Date> valid_date(int year, int month, int day) {
  const Date date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                  std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace

std::optional<Date> parse_dotted_date(std::string_view text) {
  const auto day = take_number(text, 1, 2);
  if (!day || !take_separator(text, '.')) return std::nullopt;
  const auto month = take_number(text, 1, 2);
  if (!month || !take_separator(text, '.')) return std::nullopt;
  const auto year = take_number(text, 1, 4);
  if (!year || !text.empty()) return std::nullopt;
  return valid_date(*year, *month, *day);
}

std::optional<Date> parse_iso_date(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  const auto year = take_number(text, 4, 4);
  if (!year || !take_separator(text, '-')) return std::nullopt;
  const auto month = take_number(text, 2, 2);
  if (!month || !take_separator(text, '-')) return std::nullopt;
  const auto day = take_number(text, 2, 2);
  if (!day || !text.empty()) return std::nullopt;
  return valid_date(*year, *month, *day);
}

std::string format_iso_date(Date date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
}

Date today_local() { return platform::local_date(std::chrono::system_clock::now()); }

Date utc_date(std::chrono::system_clock::time_point time) {
  return Date{std::chrono::floor<std::chrono::days>(time)};
}

std::string format_rfc3339_utc_micros(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = floor<microseconds>(time);
  const auto day_start = floor<days>(micros);
  const hh_mm_ss clock{micros - day_start};
  return fmt::format("{}T{:02}:{:02}:{:02}.{:06}Z", format_iso_date(Date{day_start}),
                     clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                     clock.subseconds().count());
}

}  // namespace tavrell_downloader::calendar
