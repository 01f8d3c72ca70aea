#include "logging/health_writer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "calendar/date.hpp"
#include "logging/day_file.hpp"
#include "logging/log_status.hpp"
#include "support/captured_stderr.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::read_file_text;

constexpr std::string_view stopped_warning = "Warning: application logging stopped working.\n";

const system_clock::time_point last_moment_of_day =
    sys_days{year{2024} / 3 / 15} + 23h + 59min + 59s + 999999us;
const system_clock::time_point next_midnight = sys_days{year{2024} / 3 / 16};

std::string date_of(system_clock::time_point time) { return calendar::format_iso_date(calendar::utc_date(time)); }

// A writer on a fresh folder whose clock the test moves.
class WriterTest : public ::testing::Test {
 protected:
  std::filesystem::path file_of(system_clock::time_point time) const {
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
  system_clock::time_point now = last_moment_of_day;
  std::function<system_clock::time_point()> clock = [this] { return now; };
};

TEST_F(WriterTest, MovesToTheNewUtcDayAfterPruningOldDayFiles) {
  for (int offset = 1; offset <= 8; ++offset) {
    testing::write_file_text(folder.path() / day_file_name(date_of(now - days{offset})), "old\n");
  }
  const auto writer = open_writer();
  ASSERT_TRUE(writer->write("before midnight\n"));
  now = next_midnight;
  ASSERT_TRUE(writer->write("after midnight\n"));

  EXPECT_EQ(read_file_text(file_of(last_moment_of_day)), "before midnight\n");
  EXPECT_EQ(read_file_text(file_of(next_midnight)), "after midnight\n");
  // Seen from the new day, the day just ended and five before it are the six kept.
  for (int offset = 1; offset <= 8; ++offset) {
    EXPECT_EQ(std::filesystem::exists(file_of(last_moment_of_day - days{offset})), offset <= 5) << offset;
  }
  EXPECT_FALSE(failed->load());
}

TEST_F(WriterTest, RetriesTheDaySwitchUntilRetentionSucceeds) {
  const auto writer = open_writer();
  const testing::CapturedStderr captured;
  std::filesystem::remove_all(folder.path());
  now = next_midnight;

  // Retention runs first and cannot list the missing folder, so no new file is opened.
  const auto first = writer->write("lost\n");
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind(), LoggingError::Kind::RetainLogs);
  EXPECT_FALSE(std::filesystem::exists(folder.path()));
  ASSERT_FALSE(writer->write("lost too\n"));

  std::filesystem::create_directory(folder.path());
  ASSERT_TRUE(writer->write("written\n"));
  EXPECT_EQ(read_file_text(file_of(next_midnight)), "written\n");
  EXPECT_TRUE(failed->load());
  EXPECT_EQ(captured.text(), stopped_warning);
}

TEST_F(WriterTest, NoticesADeletedDayFileAndWarnsOnce) {
  const auto writer = open_writer();
  const testing::CapturedStderr captured;
  ASSERT_TRUE(writer->write("first\n"));
  std::filesystem::remove(file_of(now));

  for (const auto* text : {"second\n", "third\n"}) {
    const auto result = writer->write(text);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), LoggingError::Kind::VerifyLogFile);
  }
  EXPECT_FALSE(std::filesystem::exists(file_of(now))) << "the deleted file must not come back";
  EXPECT_TRUE(failed->load());

  // A later day's file works again, but the run stays marked as failed.
  now = next_midnight;
  ASSERT_TRUE(writer->write("next day\n"));
  EXPECT_EQ(read_file_text(file_of(next_midnight)), "next day\n");
  const LogStatus status{folder.path(), failed, nullptr};
  EXPECT_EQ(status.available_directory(), std::nullopt);
  EXPECT_EQ(captured.text(), stopped_warning);
}

TEST_F(WriterTest, AWriterLeftByAnExceptionIsPoisoned) {
  const auto writer = open_writer();
  clock = []() -> system_clock::time_point { throw std::bad_alloc{}; };
  EXPECT_THROW(static_cast<void>(writer->write("never\n")), std::bad_alloc);
  clock = [this] { return now; };

  const auto write = writer->write("refused\n");
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error().kind(), LoggingError::Kind::LockPoisoned);
  EXPECT_EQ(writer->try_write("refused\n"), std::nullopt);
  EXPECT_EQ(read_file_text(file_of(now)), "");

  const LogStatus status{folder.path(), failed, writer};
  EXPECT_EQ(status.available_directory(), std::nullopt);
  EXPECT_TRUE(failed->load());
}

// The crash handler tries the lock on whichever thread failed, possibly the one that was
// writing: it must give up rather than wait for itself.
TEST_F(WriterTest, TryWriteGivesUpWhenTheCallingThreadHoldsTheLock) {
  const auto writer = open_writer();
  std::optional<std::optional<std::expected<void, LoggingError>>> inner;
  clock = [&] {
    if (!inner) inner = writer->try_write("inner\n");
    return now;
  };
  ASSERT_TRUE(writer->write("outer\n"));
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(*inner, std::nullopt);

  ASSERT_TRUE(writer->try_write("free\n").value());
  EXPECT_EQ(read_file_text(file_of(now)), "outer\nfree\n");
}

}  // namespace
}  // namespace tavrell_downloader::logging
