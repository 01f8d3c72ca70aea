#include "platform/file_lock.hpp"

#include <windows.h>

#include <utility>

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr std::intptr_t no_handle = -1;

HANDLE as_handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

FileLock::FileLock(std::intptr_t handle) : handle_(handle) {}

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, no_handle)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != no_handle) ::CloseHandle(as_handle(handle_));
    handle_ = std::exchange(other.handle_, no_handle);
  }
  return *this;
}

// Closing the handle releases the lock; so does the end of the process, however it ends.
FileLock::~FileLock() {
  if (handle_ != no_handle) ::CloseHandle(as_handle(handle_));
}

std::expected<FileLock, std::error_code> lock_file_exclusively(const std::filesystem::path& path) {
  // The file itself stays open to others (reading, even deleting it does no harm); only
  // the lock on its first byte is exclusive. The file inherits the data folder's
  // permissions, which are the user's own.
  const HANDLE handle = ::CreateFileW(windows::api_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::unexpected(windows::last_error());
  FileLock lock{reinterpret_cast<std::intptr_t>(handle)};

  OVERLAPPED first_byte{};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
      return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::unexpected(windows::windows_error(code));
  }
  return lock;
}

}  // namespace tavrell_downloader::platform
