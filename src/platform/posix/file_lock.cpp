#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folder_calls.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace tavrell_downloader::platform {
namespace {

using Kind = FileLockError::Kind;

std::filesystem::path folder_of(const std::filesystem::path& path) {
  std::filesystem::path parent = path.parent_path();
  return parent.empty() ? std::filesystem::path{"."} : parent;
}

bool means_no_locks(int error) {
#if EOPNOTSUPP != ENOTSUP
  if (error == EOPNOTSUPP) return true;
#endif
  return error == ENOLCK || error == ENOTSUP;
}

// flock without waiting; an error the test seam hands in stands for the call's own.
std::expected<void, FileLockError> try_lock(int fd, const std::filesystem::path& folder) {
  if (const std::error_code injected = pass_folder_call(FolderCall::Lock, folder)) {
    const Kind kind = means_no_locks(injected.value()) ? Kind::NotSupported : Kind::Failed;
    return std::unexpected(FileLockError{kind, injected});
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::unexpected(FileLockError{Kind::HeldElsewhere});
    const Kind kind = means_no_locks(errno) ? Kind::NotSupported : Kind::Failed;
    return std::unexpected(FileLockError{kind, posix::last_error()});
  }
  return {};
}

// O_CLOEXEC: a program started from here (the file browser) must not inherit the lock and
// keep it after we are gone. flock belongs to the open file, not the process, so unlike an
// fcntl lock it is not dropped when some library closes another descriptor of the file.
// O_NONBLOCK only keeps a FIFO under the name from holding up the open.
std::expected<posix::UniqueFd, FileLockError> open_lock_file(const std::filesystem::path& path) {
  posix::UniqueFd fd{::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)};
  if (fd.get() < 0) {
    // A link under the name (ELOOP with O_NOFOLLOW) or a folder (EISDIR).
    if (errno == ELOOP || errno == EISDIR) return std::unexpected(FileLockError{Kind::NotARegularFile});
    return std::unexpected(FileLockError{Kind::Failed, posix::last_error()});
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return std::unexpected(FileLockError{Kind::Failed, posix::last_error()});
  if (!S_ISREG(status.st_mode)) return std::unexpected(FileLockError{Kind::NotARegularFile});
  return fd;
}

// Whether `path` still names the open file `fd`: it may have been deleted, or replaced by
// another file, between the open and the lock.
std::expected<bool, FileLockError> still_named(const std::filesystem::path& path, int fd) {
  struct stat locked {};
  struct stat named {};
  if (::fstat(fd, &locked) != 0) return std::unexpected(FileLockError{Kind::Failed, posix::last_error()});
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return std::unexpected(FileLockError{Kind::Failed, posix::last_error()});
  }
  return locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
}

// The folder's own lock is what turns a second holder away once the lock file has been
// deleted: its new file would be free, the folder is not. A folder that cannot be locked (a
// network file system that locks files only) leaves the file's lock on its own.
std::expected<posix::UniqueFd, FileLockError> lock_folder(const std::filesystem::path& folder) {
  posix::UniqueFd fd{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.get() < 0) return posix::UniqueFd{};
  auto locked = try_lock(fd.get(), folder);
  if (!locked && locked.error().kind == Kind::HeldElsewhere) return std::unexpected(locked.error());
  if (!locked) return posix::UniqueFd{};
  return fd;
}

}  // namespace

FileLock::FileLock(std::intptr_t handle, std::intptr_t folder_handle) : handle_(handle), folder_handle_(folder_handle) {}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), folder_handle_(std::exchange(other.folder_handle_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, -1);
    folder_handle_ = std::exchange(other.folder_handle_, -1);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

// Closing the only descriptor of an open file releases its lock.
void FileLock::release() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  if (folder_handle_ >= 0) ::close(static_cast<int>(folder_handle_));
}

std::expected<FileLock, FileLockError> lock_file_exclusively(const std::filesystem::path& path) {
  const std::filesystem::path folder = folder_of(path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto fd = open_lock_file(path);
    if (!fd) return std::unexpected(fd.error());
    if (auto locked = try_lock(fd->get(), folder); !locked) return std::unexpected(locked.error());
    auto named = still_named(path, fd->get());
    if (!named) return std::unexpected(named.error());
    if (!*named) continue;
    auto folder_fd = lock_folder(folder);
    if (!folder_fd) return std::unexpected(folder_fd.error());
    return FileLock{fd->release(), folder_fd->release()};
  }
  return std::unexpected(FileLockError{Kind::Replaced});
}

}  // namespace tavrell_downloader::platform
