#include "logging/retention.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "error/try.hpp"
#include "logging/day_file.hpp"
#include "platform/directory_listing.hpp"
#include "platform/remove_file.hpp"
#include "text/utf8.hpp"

namespace tavrell_downloader::logging {
namespace {

struct DayFile {
  std::string date;
  std::filesystem::path path;
};

std::expected<std::vector<DayFile>, std::error_code> list_day_files(
    const std::filesystem::path& directory) {
  TRY_ASSIGN(const auto entries, platform::list_directory(directory));
  std::vector<DayFile> files;
  for (const auto& entry : entries) {
    if (entry.is_directory || !text::is_valid_utf8(entry.name)) continue;
    if (auto date = owned_log_date(entry.name)) {
      files.push_back({std::move(*date), directory / entry.name});
    }
  }
  return files;
}

}  // namespace

std::expected<void, std::error_code> retain_application_logs(const std::filesystem::path& directory,
                                                             calendar::Date today) {
  TRY_ASSIGN(auto files, list_day_files(directory));
  // "YYYY-MM-DD" texts sort by date; newest first.
  std::stable_sort(files.begin(), files.end(),
                   [](const DayFile& a, const DayFile& b) { return a.date > b.date; });

  const std::string today_text = calendar::format_iso_date(today);
  int kept = 0;
  for (const auto& file : files) {
    if (file.date == today_text) continue;
    if (kept < retained_earlier_day_files) {
      ++kept;
      continue;
    }
    TRY(platform::remove_file(file.path));
  }
  return {};
}

std::expected<void, std::error_code> retain_application_logs(const std::filesystem::path& directory) {
  return retain_application_logs(directory, calendar::utc_date(std::chrono::system_clock::now()));
}

}  // namespace tavrell_downloader::logging
