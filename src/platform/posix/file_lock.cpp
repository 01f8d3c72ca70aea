#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace tavrell_downloader::platform {

FileLock::FileLock(std::intptr_t handle) : handle_(handle) {}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::expected<FileLock, std::error_code> lock_file_exclusively(const std::filesystem::path& path) {
  // O_CLOEXEC: a program started from here (the file browser) must not inherit the lock and
  // keep it after we are gone. flock belongs to the open file, not the process, so unlike an
  // fcntl lock it is not dropped when some library closes another descriptor of the file.
  posix::UniqueFd fd{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (fd.get() < 0) return std::unexpected(posix::last_error());
  while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::unexpected(posix::last_error());
  }
  return FileLock{fd.release()};
}

}  // namespace tavrell_downloader::platform
