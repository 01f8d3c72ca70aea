#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Why a lock could not be taken.
struct FileLockError {
  enum class Kind {
    HeldElsewhere,    // another open of the file (in any process) holds the lock
    NotARegularFile,  // a folder, a symbolic link or a special file is under the name
    NotSupported,     // the file system cannot lock files at all (ENOLCK, ENOTSUP)
    Replaced,         // the name named another file each time right after the lock was taken
    Failed,           // the file could not be created or opened; `cause` says why
  };

  Kind kind;
  std::error_code cause{};
};

// An exclusive lock on one file, held for as long as this object lives. The operating system
// drops the lock when the process ends in any way, so a crash or a kill never leaves a stale
// lock behind and there is nothing to clean up by hand.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

 private:
  friend std::expected<FileLock, FileLockError> lock_file_exclusively(const std::filesystem::path& path);
  FileLock(std::intptr_t handle, std::intptr_t folder_handle);
  void release() noexcept;

  // A file descriptor on POSIX, a HANDLE on Windows; -1 once moved from.
  std::intptr_t handle_;
  // On POSIX the file's folder, locked too (-1 where it could not be); unused on Windows.
  std::intptr_t folder_handle_;
};

// Opens `path` (creating it, private to the user, if it is missing) and locks it without
// waiting. A symbolic link under the name is never followed. Once locked, the name must
// still lead to the locked file; if it does not (the file was deleted or replaced in the
// meantime), the lock is taken once more on what the name leads to now.
//
// A second holder is refused for as long as the first one holds the lock, even when the
// lock file is deleted meanwhile: on POSIX the file's folder is locked as well, and on
// Windows the file cannot be deleted while it is open here.
[[nodiscard]] std::expected<FileLock, FileLockError> lock_file_exclusively(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
