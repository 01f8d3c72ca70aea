#include "platform/file_lock.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/folder_calls.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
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
    if (!lock && lock.error().kind == FileLockError::Kind::HeldElsewhere) std::_Exit(refused_exit);
    if (!lock) std::_Exit(1);
  });
  EXPECT_TRUE(outcome.exit_code == 0 || outcome.exit_code == refused_exit) << outcome.standard_error;
  return outcome.exit_code == 0;
}

std::optional<FileLock> lock_or_fail(const fs::path& path) {
  auto lock = lock_file_exclusively(path);
  EXPECT_TRUE(lock.has_value()) << lock.error().cause.message();
  if (!lock) return std::nullopt;
  return std::move(*lock);
}

TEST(FileLock, HeldByOneAtATimeAndFreedWhenDropped) {
  TempDir folder;
  const fs::path path = folder / "app.lock";
  std::optional<FileLock> held = lock_or_fail(path);
  ASSERT_TRUE(held.has_value());
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600U);

  EXPECT_FALSE(free_for_another_process(path));
  // A second open in this same process is refused too: the lock is the open file's.
  auto again = lock_file_exclusively(path);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().kind, FileLockError::Kind::HeldElsewhere);

  FileLock moved = std::move(*held);
  held.reset();
  EXPECT_FALSE(free_for_another_process(path)) << "moving the lock must keep it";
  { const FileLock dropped = std::move(moved); }
  EXPECT_TRUE(free_for_another_process(path));
}

// Deleting the lock file while it is held makes a new, free file under the name; the folder's
// own lock still turns the second holder away.
TEST(FileLock, ADeletedLockFileStillKeepsASecondHolderOut) {
  TempDir folder;
  const fs::path path = folder / "app.lock";
  std::optional<FileLock> held = lock_or_fail(path);
  ASSERT_TRUE(held.has_value());
  fs::remove(path);
  EXPECT_FALSE(free_for_another_process(path));
  held.reset();
  EXPECT_TRUE(free_for_another_process(path));
}

// Only a regular file is a lock file: whatever else stands under the name is refused and left
// as it is, a link is never followed, and a FIFO does not hold the open up.
TEST(FileLock, RefusesWhatIsNotARegularFile) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& path, const fs::path& elsewhere)> put;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& path, const fs::path&) { fs::create_directory(path); }},
      {"a link to a file",
       [](const fs::path& path, const fs::path& elsewhere) {
         testing::write_file_text(elsewhere, "someone's file");
         fs::create_symlink(elsewhere, path);
       }},
      {"a dangling link", [](const fs::path& path, const fs::path& elsewhere) { fs::create_symlink(elsewhere, path); }},
      {"a link to a folder",
       [](const fs::path& path, const fs::path& elsewhere) {
         fs::create_directory(elsewhere);
         fs::create_symlink(elsewhere, path);
       }},
      {"a FIFO", [](const fs::path& path, const fs::path&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    const fs::path path = folder / "app.lock";
    const fs::path elsewhere = folder / "elsewhere";
    c.put(path, elsewhere);
    const auto before = fs::symlink_status(path).type();
    const bool elsewhere_existed = fs::exists(fs::symlink_status(elsewhere));

    const auto lock = lock_file_exclusively(path);
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, FileLockError::Kind::NotARegularFile);
    EXPECT_EQ(fs::symlink_status(path).type(), before);
    EXPECT_EQ(fs::exists(fs::symlink_status(elsewhere)), elsewhere_existed);
    if (fs::is_regular_file(fs::symlink_status(elsewhere))) {
      EXPECT_EQ(testing::read_file_text(elsewhere), "someone's file");
    }
  }
}

// A file system that cannot lock at all is told apart from any other failure, so that the
// program can go on with a warning there and nowhere else.
TEST(FileLock, AFileSystemWithoutLocksIsNotSupportedAndOtherFailuresFail) {
  struct Case {
    int error;
    FileLockError::Kind kind;
  };
  const Case cases[] = {
      {ENOLCK, FileLockError::Kind::NotSupported},
      {ENOTSUP, FileLockError::Kind::NotSupported},
      {EIO, FileLockError::Kind::Failed},
  };
  static int injected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir folder;
    injected = c.error;
    set_folder_call_hook([](FolderCall call, const fs::path&) {
      return call == FolderCall::Lock ? std::error_code(injected, std::generic_category()) : std::error_code{};
    });
    const auto lock = lock_file_exclusively(folder / "app.lock");
    set_folder_call_hook(nullptr);
    ASSERT_FALSE(lock.has_value());
    EXPECT_EQ(lock.error().kind, c.kind);
    EXPECT_EQ(lock.error().cause.value(), c.error);
  }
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
