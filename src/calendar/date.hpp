#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Calendar dates without time or zone, read and written by small strict rules: a text
// that is not exactly one of the accepted forms, or not a real day, is no date.
namespace tavrell_downloader::calendar {

using Date = std::chrono::year_month_day;

// "%d.%m.%Y" as the portal writes dates: day and month of one or two digits, year of one to
// four digits, dots between, nothing before or after.
std::optional<Date> parse_dotted_date(std::string_view text);

// "%Y-%m-%d" in its ISO 8601 calendar form: exactly four, two and two digits.
std::optional<Date> parse_iso_date(std::string_view text);

// YYYY-MM-DD.
std::string format_iso_date(Date date);

// Today's date in the user's local time zone.
Date today_local();

// The UTC date of a point in time.
Date utc_date(std::chrono::system_clock::time_point time);

// YYYY-MM-DDTHH:MM:SS.ffffffZ.
std::string format_rfc3339_utc_micros(std::chrono::system_clock::time_point time);

}  // namespace tavrell_downloader::calendar
