#include <gtest/gtest.h>

#include <filesystem>

#include "logging/health_writer_fixture.hpp"
#include "logging/log_status.hpp"
#include "support/captured_stderr.hpp"
#include "support/file_text.hpp"

// The log folder or the open day file deleted under the writer. Only POSIX file systems let
// that happen: Windows refuses to remove a folder that holds an open file and keeps an open
// file's name until the file is closed.
namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::read_file_text;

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

}  // namespace
}  // namespace tavrell_downloader::logging
