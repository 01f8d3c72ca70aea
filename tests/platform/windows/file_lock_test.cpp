// The instance lock. LockFileEx locks belong to a file handle, not to a process, so a second
// lock from this same process already meets the first one as another program's would.

#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "support/file_text.hpp"
#include "support/symlinks.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

TEST(FileLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::TempDir folder;
  const auto path = folder / "instance.lock";
  std::optional<FileLock> first;
  {
    auto locked = lock_file_exclusively(path);
    ASSERT_TRUE(locked.has_value()) << locked.error().cause.message();
    first.emplace(std::move(*locked));
  }
  const auto second = lock_file_exclusively(path);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().kind, FileLockError::Kind::HeldElsewhere);

  // A moved lock still holds; only its last owner lets go.
  std::optional<FileLock> moved{std::move(*first)};
  first.reset();
  EXPECT_FALSE(lock_file_exclusively(path).has_value());
  moved.reset();
  EXPECT_TRUE(lock_file_exclusively(path).has_value());
}

TEST(FileLock, AMissingFolderIsAnError) {
  testing::TempDir folder;
  const auto locked = lock_file_exclusively(folder / "missing" / "instance.lock");
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error().kind, FileLockError::Kind::Failed);
  EXPECT_EQ(locked.error().cause, std::errc::no_such_file_or_directory);
}

// While the lock is held its file cannot be deleted, so a second holder always meets it.
TEST(FileLock, AHeldLockFileCannotBeDeletedAndStillKeepsASecondHolderOut) {
  testing::TempDir folder;
  const auto path = folder / "instance.lock";
  auto first = lock_file_exclusively(path);
  ASSERT_TRUE(first.has_value()) << first.error().cause.message();
  std::error_code error;
  EXPECT_FALSE(std::filesystem::remove(path, error));
  EXPECT_TRUE(std::filesystem::exists(path));
  const auto second = lock_file_exclusively(path);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().kind, FileLockError::Kind::HeldElsewhere);
}

// A folder or a link under the name is refused, never locked in the file's stead.
TEST(FileLock, RefusesAFolderOrALinkUnderTheName) {
  testing::TempDir folder;
  std::filesystem::create_directory(folder / "instance.lock");
  const auto locked = lock_file_exclusively(folder / "instance.lock");
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error().kind, FileLockError::Kind::NotARegularFile);

  if (!testing::symlinks_can_be_made(folder.path())) return;
  testing::write_file_text(folder / "target", "someone's file");
  std::filesystem::create_symlink(folder / "target", folder / "link.lock");
  const auto through_link = lock_file_exclusively(folder / "link.lock");
  ASSERT_FALSE(through_link.has_value());
  EXPECT_EQ(through_link.error().kind, FileLockError::Kind::NotARegularFile);
  EXPECT_EQ(testing::read_file_text(folder / "target"), "someone's file");
}

}  // namespace
}  // namespace tavrell_downloader::platform
