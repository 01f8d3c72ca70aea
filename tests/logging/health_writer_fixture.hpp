#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "calendar/date.hpp"
#include "logging/day_file.hpp"
#include "logging/health_writer.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::logging {

inline constexpr std::string_view stopped_warning = "Warning: application logging stopped working.\n";

// The two moments around one UTC midnight.
inline const std::chrono::system_clock::time_point last_moment_of_day =
    std::chrono::sys_days{std::chrono::year{2024} / 3 / 15} + std::chrono::microseconds{86'399'999'999};
inline const std::chrono::system_clock::time_point next_midnight =
    std::chrono::sys_days{std::chrono::year{2024} / 3 / 16};

inline std::string date_of(std::chrono::system_clock::time_point time) { return calendar::format_iso_date(calendar::utc_date(time)); }

// A writer on a fresh folder whose clock the test moves.
class WriterTest : public ::testing::Test {
 protected:
  std::filesystem::path file_of(std::chrono::system_clock::time_point time) const {
    return day_file_path(folder.path(), date_of(time));
  }

  std::shared_ptr<SharedWriter> open_writer() {
    const std::string date = date_of(now);
    auto file = build_log_appender(folder.path(), date);
    if (!file) throw std::runtime_error("could not open the day file");
    return std::make_shared<SharedWriter>(
        HealthWriter{folder.path(), date, std::move(*file), failed, [this] { return clock(); }});
  }

  testing::TempDir folder;
  std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);
  std::chrono::system_clock::time_point now = last_moment_of_day;
  std::function<std::chrono::system_clock::time_point()> clock = [this] { return now; };
};

}  // namespace tavrell_downloader::logging
