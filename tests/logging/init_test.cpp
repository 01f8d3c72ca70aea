#include "logging/logging_guard.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <initializer_list>

#include "logging/event.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

// Setting up logging installs the process-wide event formatter, which can happen only once
// per process; every test therefore sets it up in a child process of its own.
namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::read_file_text;
using testing::run_in_child;

const system_clock::time_point start_time = sys_days{year{2024} / 3 / 15} + 10h + 20min + 30s + 123456us;
const std::string started_line =
    "2024-03-15T10:20:30.123456Z  INFO tavrell_downloader::logging: application started version=\"0.1.0\"\n";

// Ends the child with the number of the first check that failed, or 0.
[[noreturn]] void exit_with_checks(std::initializer_list<bool> checks) {
  int number = 1;
  for (const bool check : checks) {
    if (!check) ::_exit(number);
    ++number;
  }
  ::_exit(0);
}

class InitTest : public ::testing::Test {
 protected:
  std::filesystem::path day_file(std::string_view date) const {
    return log_folder / ("tvx-invoice-downloader." + std::string{date} + ".log");
  }

  testing::TempDir root;
  std::filesystem::path log_folder = root.path() / "data" / "logs";
  system_clock::time_point now = start_time;
  Clock clock = [this] { return now; };
};

TEST_F(InitTest, CreatesTheFolderAndWritesOnlyTheProgramsEvents) {
  const auto outcome = run_in_child([&] {
    auto guard = init_in(log_folder, clock);
    if (!guard) ::_exit(100);
    info("tavrell_downloader::ui", "menu action selected", {{"choice", display("DownloadYear")}});
    warn("tavrell_downloader", "top level");
    for (const auto* target : {"tavrell_downloader:x", "tavrell_downloaderx", "other", ""}) {
      error(target, "must not be written");
    }
    guard->record_failure("interactive menu");
    exit_with_checks({guard->log_directory() == log_folder, available_log_directory() == log_folder});
  });

  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_error, "");
  EXPECT_EQ(read_file_text(day_file("2024-03-15")),
            started_line +
                "2024-03-15T10:20:30.123456Z  INFO tavrell_downloader::ui: menu action selected choice=DownloadYear\n"
                "2024-03-15T10:20:30.123456Z  WARN tavrell_downloader: top level\n"
                "2024-03-15T10:20:30.123456Z ERROR tavrell_downloader::logging: operation failed "
                "operation=\"interactive menu\"\n");
}

TEST_F(InitTest, TwoStartsOnOneDayAppendToTheSameFile) {
  for (int run = 0; run < 2; ++run) {
    const auto outcome = run_in_child([&] {
      auto guard = init_in(log_folder, clock);
      ::_exit(guard ? 0 : 1);
    });
    ASSERT_EQ(outcome.exit_code, 0);
  }
  EXPECT_EQ(read_file_text(day_file("2024-03-15")), started_line + started_line);
}

TEST_F(InitTest, PrunesOldDayFilesBeforeOpeningTodays) {
  std::filesystem::create_directories(log_folder);
  for (int offset = 1; offset <= 7; ++offset) {
    const auto date = calendar::format_iso_date(calendar::utc_date(start_time - days{offset}));
    testing::write_file_text(day_file(date), "old\n");
  }
  const auto outcome = run_in_child([&] { ::_exit(init_in(log_folder, clock) ? 0 : 1); });
  ASSERT_EQ(outcome.exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(day_file("2024-03-08")));
  EXPECT_TRUE(std::filesystem::exists(day_file("2024-03-09")));
}

TEST_F(InitTest, ASecondSetUpInOneProcessIsRefused) {
  const auto other_folder = root.path() / "other";
  const auto outcome = run_in_child([&] {
    auto first = init_in(log_folder, clock);
    auto second = init_in(other_folder, clock);
    exit_with_checks({first.has_value(), !second.has_value(),
                      !second && second.error().kind() == LoggingError::Kind::SubscriberAlreadyInstalled,
                      available_log_directory() == log_folder});
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(read_file_text(day_file("2024-03-15")), started_line);
}

TEST_F(InitTest, FindsItsFolderInTheApplicationData) {
  const auto data_home = root.path() / "share";
  const auto outcome = run_in_child([&] {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    const LoggingGuard guard = init();
    exit_with_checks({guard.log_directory() == data_home / "tvx-invoice-downloader" / "logs"});
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_error, "");
}

// As when the application data location is read-only: a file stands where the log folder
// must be created.
TEST_F(InitTest, AFolderThatCannotBeCreatedLeavesLoggingUnavailable) {
  const auto data_home = root.path() / "share";
  std::filesystem::create_directories(data_home);
  testing::write_file_text(data_home / "tvx-invoice-downloader", "a file where the data folder belongs");
  const auto outcome = run_in_child([&] {
    ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    const LoggingGuard guard = init();
    info("tavrell_downloader::ui", "login started");
    guard.record_failure("login");
    exit_with_checks({guard.log_directory() == std::nullopt, available_log_directory() == std::nullopt,
                      guard.status().failed->load()});
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_error, "Warning: application logging is unavailable.\n");
  EXPECT_EQ(read_file_text(data_home / "tvx-invoice-downloader"), "a file where the data folder belongs");
}

TEST_F(InitTest, ADeletedDayFileEndsTheHintsForTheRestOfTheRun) {
  const auto outcome = run_in_child([&] {
    auto guard = init_in(log_folder, clock);
    if (!guard) ::_exit(100);
    std::filesystem::remove(day_file("2024-03-15"));
    info("tavrell_downloader::ui", "login started");
    info("tavrell_downloader::ui", "login completed", {{"save_status", display("Saved")}});
    const bool gone_after_failure = guard->log_directory() == std::nullopt;
    now += days{1};
    info("tavrell_downloader::ui", "menu action selected", {{"choice", display("Exit")}});
    exit_with_checks({gone_after_failure, guard->log_directory() == std::nullopt,
                      available_log_directory() == std::nullopt});
  });
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.standard_error, "Warning: application logging stopped working.\n");
  EXPECT_FALSE(std::filesystem::exists(day_file("2024-03-15")));
  EXPECT_EQ(read_file_text(day_file("2024-03-16")),
            "2024-03-16T10:20:30.123456Z  INFO tavrell_downloader::ui: menu action selected choice=Exit\n");
}

}  // namespace
}  // namespace tavrell_downloader::logging
