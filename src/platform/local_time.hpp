#pragma once

#include <chrono>

namespace tavrell_downloader::platform {

// The calendar date of `time` in the user's local time zone.
std::chrono::year_month_day local_date(std::chrono::system_clock::time_point time);

}  // namespace tavrell_downloader::platform
