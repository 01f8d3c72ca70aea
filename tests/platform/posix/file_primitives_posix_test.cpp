// What only POSIX file systems have: permission bits and the umask, FIFOs, and "not a
// directory".

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/path_type.hpp"
#include "platform/temporary_file.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

using testing::run_in_child;
using testing::TempDir;

TemporaryFile create_with(const std::filesystem::path& folder, std::string_view text) {
  auto file = TemporaryFile::create_in(folder);
  EXPECT_TRUE(file.has_value());
  EXPECT_TRUE(file->write_all(text).has_value());
  return std::move(*file);
}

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

// An invoice handed to the user gets the mode the user's other new files get; everything
// else the program keeps stays private.
TEST(TemporaryFile, DefaultPermissionsFollowTheUmask) {
  const std::pair<mode_t, mode_t> cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto& [mask, expected] : cases) {
    TempDir folder;
    const auto outcome = run_in_child([&] {
      ::umask(mask);
      TemporaryFile shared = create_with(folder.path(), "%PDF-");
      if (!shared.use_default_permissions() ||
          !std::move(shared).publish(folder / "shared.pdf", Replace::Never, crash_test::invoice_publish_points) ||
          !create_with(folder.path(), "{}").publish(folder / "private.json", Replace::Never,
                                                    crash_test::history_publish_points)) {
        std::exit(1);
      }
    });
    ASSERT_EQ(outcome.exit_code, 0) << outcome.standard_error;
    struct stat status {};
    ASSERT_EQ(::stat((folder / "shared.pdf").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, expected) << "umask " << std::oct << mask;
    ASSERT_EQ(::stat((folder / "private.json").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600U) << "umask " << std::oct << mask;
  }
}

}  // namespace
}  // namespace tavrell_downloader::platform
