#include "logging/health_writer.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "logging/day_file.hpp"
#include "logging/health_writer_fixture.hpp"
#include "logging/log_status.hpp"
#include "support/captured_stderr.hpp"
#include "support/file_text.hpp"

namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::read_file_text;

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
