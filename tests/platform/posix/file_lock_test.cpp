#include "platform/file_lock.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;
using testing::run_in_child;
using testing::TempDir;

constexpr int refused_exit = 3;

// Whether another process can take the lock now: it tries from a child.
bool free_for_another_process(const fs::path& path) {
  const auto outcome = run_in_child([&] {
    auto lock = lock_file_exclusively(path);
    if (!lock && lock.error() == std::errc::resource_unavailable_try_again) std::_Exit(refused_exit);
    if (!lock) std::_Exit(1);
  });
  EXPECT_TRUE(outcome.exit_code == 0 || outcome.exit_code == refused_exit) << outcome.standard_error;
  return outcome.exit_code == 0;
}

TEST(FileLock, HeldByOneAtATimeAndFreedWhenDropped) {
  TempDir folder;
  const fs::path path = folder / "app.lock";
  std::optional<FileLock> held;
  {
    auto lock = lock_file_exclusively(path);
    ASSERT_TRUE(lock.has_value()) << lock.error().message();
    held.emplace(std::move(*lock));
  }
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);

  EXPECT_FALSE(free_for_another_process(path));
  // A second open in this same process is refused too: the lock is the open file's.
  auto again = lock_file_exclusively(path);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), std::errc::resource_unavailable_try_again);

  FileLock moved = std::move(*held);
  held.reset();
  EXPECT_FALSE(free_for_another_process(path)) << "moving the lock must keep it";
  { const FileLock dropped = std::move(moved); }
  EXPECT_TRUE(free_for_another_process(path));
}

// A copy killed outright leaves no stale lock behind.
TEST(FileLock, DiesWithTheProcess) {
  TempDir folder;
  const fs::path path = folder / "app.lock";
  const auto killed = run_in_child([&] {
    auto lock = lock_file_exclusively(path);
    if (lock) ::kill(::getpid(), SIGKILL);
    std::_Exit(1);
  });
  EXPECT_EQ(killed.signal, SIGKILL) << killed.exit_code.value_or(-1);
  EXPECT_TRUE(free_for_another_process(path));
}

// A program started from ours (the file browser) must not inherit the lock and keep it
// after we are gone.
TEST(FileLock, IsNotInheritedByAProgramStartedFromUs) {
  TempDir folder;
  const fs::path path = folder / "app.lock";
  const auto started = run_in_child([&] {
    auto lock = lock_file_exclusively(path);
    if (!lock) std::_Exit(1);
    ::execl("/bin/sh", "sh", "-c", "for fd in /proc/self/fd/*; do readlink \"$fd\"; done | grep -q 'app.lock$' && exit 4; exit 0",
            static_cast<char*>(nullptr));
    std::_Exit(1);
  });
  EXPECT_EQ(started.exit_code, 0) << started.standard_error;
}

}  // namespace
}  // namespace tavrell_downloader::platform
