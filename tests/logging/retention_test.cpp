#include "logging/retention.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "logging/day_file.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::TempDir;

constexpr calendar::Date today{year{2024}, month{3}, day{15}};

TEST(OwnedLogDate, RecognizesOnlyExactDayFileNames) {
  struct Case {
    std::string_view name;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"tvx-invoice-downloader.2024-03-15.log", "2024-03-15"},
      {"tvx-invoice-downloader.2024-02-29.log", "2024-02-29"},
      {"tvx-invoice-downloader.2024-02-30.log", std::nullopt},
      {"tvx-invoice-downloader.2023-02-29.log", std::nullopt},
      {"tvx-invoice-downloader.2024-3-1.log", std::nullopt},
      {"tvx-invoice-downloader.2024-03-1x.log", std::nullopt},
      {"tvx-invoice-downloader.2024_03_15.log", std::nullopt},
      {"tvx-invoice-downloader.2024-03-15.LOG", std::nullopt},
      {"TVX-invoice-downloader.2024-03-15.log", std::nullopt},
      {"tvx-invoice-downloader.2024-03-15.log.1", std::nullopt},
      {"tvx-invoice-downloader.2024-03-15", std::nullopt},
      {"tvx-invoice-downloader.log", std::nullopt},
      {"tvx-invoice-downloader..log", std::nullopt},
      {"tvx-invoice-downloader.\xef\xbc\x92\x30\x32\x34-03-15.log", std::nullopt},
      {"notes.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(owned_log_date(c.name), c.expected) << c.name;
}

std::string day_text(calendar::Date date) { return calendar::format_iso_date(date); }

std::string file_of(calendar::Date date) { return day_file_name(day_text(date)); }

calendar::Date days_from_today(int offset) { return calendar::Date{sys_days{today} + days{offset}}; }

std::set<std::string> names_in(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

struct RetentionCase {
  std::string name;
  std::vector<int> day_offsets;       // day files to create, relative to today
  std::vector<int> expected_offsets;  // day files left afterwards
};

TEST(RetainApplicationLogs, KeepsTodayAndTheSixMostRecentOthers) {
  const RetentionCase cases[] = {
      {"today and ten earlier days", {0, -1, -2, -3, -4, -5, -6, -7, -8, -9, -10},
       {0, -1, -2, -3, -4, -5, -6}},
      {"gaps between the days", {0, -2, -5, -9, -30, -31, -365, -366, -400},
       {0, -2, -5, -9, -30, -31, -365}},
      {"two future and eight past days", {2, 1, -1, -2, -3, -4, -5, -6, -7, -8},
       {2, 1, -1, -2, -3, -4}},
      {"exactly six earlier days and none today", {-1, -2, -3, -4, -5, -6},
       {-1, -2, -3, -4, -5, -6}},
      {"seven earlier days and none today", {-1, -2, -3, -4, -5, -6, -7}, {-1, -2, -3, -4, -5, -6}},
      {"only today", {0}, {0}},
      {"empty folder", {}, {}},
  };
  for (const auto& c : cases) {
    const TempDir folder;
    for (const int offset : c.day_offsets) {
      testing::write_file_text(folder.path() / file_of(days_from_today(offset)), "line\n");
    }
    ASSERT_TRUE(retain_application_logs(folder.path(), today)) << c.name;
    std::set<std::string> expected;
    for (const int offset : c.expected_offsets) expected.insert(file_of(days_from_today(offset)));
    EXPECT_EQ(names_in(folder.path()), expected) << c.name;
  }
}

TEST(RetainApplicationLogs, NeitherCountsNorTouchesWhatIsNotADayFile) {
  const TempDir folder;
  const std::vector<std::string> strangers = {
      "notes.txt",
      "tvx-invoice-downloader.log",
      "tvx-invoice-downloader.2024-02-30.log",
      "tvx-invoice-downloader.2024-3-1.log",
      "TVX-INVOICE-DOWNLOADER.2024-03-01.log",
      "tvx-invoice-downloader.2024-03-01.LOG",
      "tvx-invoice-downloader.2024-03-\xff.log",
  };
  for (const auto& name : strangers) testing::write_file_text(folder.path() / name, "x");
  // A folder named like the oldest day file: had it counted, it would push out a real one.
  std::filesystem::create_directory(folder.path() / file_of(days_from_today(-1)));
  std::filesystem::create_directory_symlink(folder.path() / file_of(days_from_today(-1)),
                                            folder.path() / file_of(days_from_today(-2)));
  for (int offset = -3; offset >= -9; --offset) {
    testing::write_file_text(folder.path() / file_of(days_from_today(offset)), "x");
  }

  ASSERT_TRUE(retain_application_logs(folder.path(), today));

  std::set<std::string> expected(strangers.begin(), strangers.end());
  for (int offset = -1; offset >= -8; --offset) expected.insert(file_of(days_from_today(offset)));
  EXPECT_EQ(names_in(folder.path()), expected);
}

TEST(RetainApplicationLogs, ReportsAFolderThatCannotBeListed) {
  const TempDir folder;
  const auto result = retain_application_logs(folder.path() / "missing", today);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::errc::no_such_file_or_directory);
}

// In a sticky folder only a file's owner may delete it, so an unprivileged process meets a
// file it cannot delete among files it can: the first failure must end retention at once.
TEST(RetainApplicationLogs, StopsAtTheFirstFileThatCannotBeDeleted) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user";
  constexpr uid_t nobody = 65534;
  const TempDir folder;
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
  for (int offset = -1; offset >= -9; --offset) {
    const auto path = folder.path() / file_of(days_from_today(offset));
    testing::write_file_text(path, "x");
    // -7, the first file past the six kept, stays root's; the older ones are nobody's.
    if (offset < -7) {
      ASSERT_EQ(::chown(path.c_str(), nobody, nobody), 0);
    }
  }

  const auto outcome = testing::run_in_child([&] {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
    const auto result = retain_application_logs(folder.path(), today);
    ::_exit(!result && result.error() == std::errc::operation_not_permitted ? 0 : 1);
  });

  EXPECT_EQ(outcome.exit_code, 0) << "retention must return the deletion's error";
  std::set<std::string> expected;
  for (int offset = -1; offset >= -9; --offset) expected.insert(file_of(days_from_today(offset)));
  EXPECT_EQ(names_in(folder.path()), expected);
}

}  // namespace
}  // namespace tavrell_downloader::logging
