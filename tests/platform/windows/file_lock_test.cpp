// The instance lock. LockFileEx locks belong to a file handle, not to a process, so a second
// lock from this same process already meets the first one as another program's would.

#include "platform/file_lock.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

TEST(FileLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  testing::TempDir folder;
  const auto path = folder / "instance.lock";
  std::optional<FileLock> first;
  {
    auto locked = lock_file_exclusively(path);
    ASSERT_TRUE(locked.has_value()) << locked.error().message();
    first.emplace(std::move(*locked));
  }
  const auto second = lock_file_exclusively(path);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), std::errc::resource_unavailable_try_again);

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
  EXPECT_EQ(locked.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace tavrell_downloader::platform
