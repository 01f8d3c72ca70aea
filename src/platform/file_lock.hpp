#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// An exclusive lock on one file, held for as long as this object lives. The operating system
// drops the lock when the process ends in any way, so a crash or a kill never leaves a stale
// lock behind and there is nothing to clean up by hand.
class FileLock {
 public:
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  ~FileLock();

 private:
  friend std::expected<FileLock, std::error_code> lock_file_exclusively(const std::filesystem::path& path);
  explicit FileLock(std::intptr_t handle);

  std::intptr_t handle_;  // a file descriptor on POSIX, a HANDLE on Windows; -1 once moved from
};

// Opens `path` (creating it, private to the user, if it is missing) and locks it without
// waiting. When another process holds the lock, the error is
// std::errc::resource_unavailable_try_again; any other failure returns its own error.
[[nodiscard]] std::expected<FileLock, std::error_code> lock_file_exclusively(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
