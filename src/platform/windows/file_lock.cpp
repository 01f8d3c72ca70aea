#include "platform/file_lock.hpp"

#include <windows.h>

#include <utility>

#include "platform/folder_calls.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

using Kind = FileLockError::Kind;

constexpr std::intptr_t no_handle = -1;

HANDLE as_handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

bool is_link_or_folder(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0;
}

bool means_no_locks(DWORD code) { return code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION; }

// Others may read and write the file (no harm in that), but not delete it while it is open
// here: a second copy would otherwise make a new file under the name and lock that. A link
// under the name is opened as the link itself, never followed.
std::expected<windows::UniqueHandle, FileLockError> open_lock_file(const std::filesystem::path& path) {
  windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
  if (!handle) {
    const DWORD code = ::GetLastError();
    // A folder under the name cannot be opened as a file; it says so only as "access denied".
    const DWORD attributes = ::GetFileAttributesW(windows::api_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && is_link_or_folder(attributes)) {
      return std::unexpected(FileLockError{Kind::NotARegularFile});
    }
    return std::unexpected(FileLockError{Kind::Failed, windows::windows_error(code)});
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle.get(), &information)) {
    return std::unexpected(FileLockError{Kind::Failed, windows::last_error()});
  }
  if (is_link_or_folder(information.dwFileAttributes) || ::GetFileType(handle.get()) != FILE_TYPE_DISK) {
    return std::unexpected(FileLockError{Kind::NotARegularFile});
  }
  return handle;
}

std::expected<void, FileLockError> try_lock(HANDLE handle, const std::filesystem::path& path) {
  std::filesystem::path folder = path.parent_path();
  if (const std::error_code injected = pass_folder_call(FolderCall::Lock, folder.empty() ? L"." : folder)) {
    const Kind kind = means_no_locks(static_cast<DWORD>(injected.value())) ? Kind::NotSupported : Kind::Failed;
    return std::unexpected(FileLockError{kind, injected});
  }
  OVERLAPPED first_byte{};
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first_byte)) return {};
  const DWORD code = ::GetLastError();
  if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) return std::unexpected(FileLockError{Kind::HeldElsewhere});
  const Kind kind = means_no_locks(code) ? Kind::NotSupported : Kind::Failed;
  return std::unexpected(FileLockError{kind, windows::windows_error(code)});
}

// The volume and the file index name one file, whatever path leads to it.
std::expected<std::pair<DWORD, ULONGLONG>, FileLockError> identity_of(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle, &information)) {
    return std::unexpected(FileLockError{Kind::Failed, windows::last_error()});
  }
  const ULONGLONG index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return std::pair{information.dwVolumeSerialNumber, index};
}

// Whether `path` still names the file of `handle`: it may have been replaced by another file
// between the open and the lock. Opening for no access at all meets no sharing rule.
std::expected<bool, FileLockError> still_named(const std::filesystem::path& path, HANDLE handle) {
  const windows::UniqueHandle named{::CreateFileW(windows::api_path(path).c_str(), 0,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING,
                                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!named) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return false;
    return std::unexpected(FileLockError{Kind::Failed, windows::windows_error(code)});
  }
  auto locked = identity_of(handle);
  if (!locked) return std::unexpected(locked.error());
  auto current = identity_of(named.get());
  if (!current) return std::unexpected(current.error());
  return *locked == *current;
}

}  // namespace

FileLock::FileLock(std::intptr_t handle, std::intptr_t folder_handle) : handle_(handle), folder_handle_(folder_handle) {}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, no_handle)), folder_handle_(std::exchange(other.folder_handle_, no_handle)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, no_handle);
    folder_handle_ = std::exchange(other.folder_handle_, no_handle);
  }
  return *this;
}

FileLock::~FileLock() { release(); }

// Closing the handle releases the lock; so does the end of the process, however it ends.
void FileLock::release() noexcept {
  if (handle_ != no_handle) ::CloseHandle(as_handle(handle_));
}

std::expected<FileLock, FileLockError> lock_file_exclusively(const std::filesystem::path& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto handle = open_lock_file(path);
    if (!handle) return std::unexpected(handle.error());
    if (auto locked = try_lock(handle->get(), path); !locked) return std::unexpected(locked.error());
    auto named = still_named(path, handle->get());
    if (!named) return std::unexpected(named.error());
    if (*named) return FileLock{reinterpret_cast<std::intptr_t>(handle->release()), no_handle};
  }
  return std::unexpected(FileLockError{Kind::Replaced});
}

}  // namespace tavrell_downloader::platform
