#include "platform/local_time.hpp"

#include <windows.h>

namespace tavrell_downloader::platform {
namespace {

// FILETIME counts 100-nanosecond ticks since 1601-01-01 UTC.
constexpr std::chrono::seconds unix_epoch_after_1601{11'644'473'600};
using FileTimeTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

}  // namespace

std::chrono::year_month_day local_date(std::chrono::system_clock::time_point time) {
  const auto ticks =
      std::chrono::duration_cast<FileTimeTicks>(time.time_since_epoch() + unix_epoch_after_1601).count();
  const FILETIME file_time{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // The time zone's rules for that date, daylight saving time included, as the user set them.
  // Only a time past what SYSTEMTIME can hold (the year 30827) fails; its UTC date is then
  // the best answer there is.
  if (!::FileTimeToSystemTime(&file_time, &utc) || !::SystemTimeToTzSpecificLocalTimeEx(nullptr, &utc, &local)) {
    return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(time)};
  }
  return std::chrono::year_month_day{std::chrono::year{local.wYear}, std::chrono::month{local.wMonth},
                                     std::chrono::day{local.wDay}};
}

}  // namespace tavrell_downloader::platform
