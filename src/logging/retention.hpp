#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "calendar/date.hpp"

namespace tavrell_downloader::logging {

// Besides today's day file, this many of the most recent day files are kept.
inline constexpr int retained_earlier_day_files = 6;

// Deletes the program's own day files in `directory` beyond today's and the six most
// recent others. Files dated after today (a clock set back) count among the six. Anything
// not named like a day file, and every folder, is left alone. Stops at the first error,
// leaving the remaining files untouched.
std::expected<void, std::error_code> retain_application_logs(const std::filesystem::path& directory,
                                                             calendar::Date today);

// As above, with today's UTC date.
std::expected<void, std::error_code> retain_application_logs(const std::filesystem::path& directory);

}  // namespace tavrell_downloader::logging
