// What only POSIX file systems have: permission bits, FIFOs, and "not a directory".

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/path_type.hpp"
#include "platform/temporary_file.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

using testing::TempDir;

TEST(TemporaryFile, IsPrivateToTheUser) {
  TempDir folder;
  auto file = TemporaryFile::create_in(folder.path());
  ASSERT_TRUE(file.has_value()) << file.error().message();
  struct stat status {};
  ASSERT_EQ(::lstat(file->path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);
}

TEST(InspectPath, ReportsAFifoAsOtherAndAFileOnTheWayAsAnError) {
  TempDir folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(inspect_path(folder / "fifo"), PathType::Other);

  testing::write_file_text(folder / "file", "");
  auto below_a_file = inspect_path(folder / "file" / "child");
  ASSERT_FALSE(below_a_file.has_value());
  EXPECT_EQ(below_a_file.error(), std::errc::not_a_directory);
}

}  // namespace
}  // namespace tavrell_downloader::platform
