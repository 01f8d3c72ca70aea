#include "platform/temporary_file.hpp"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/directories.hpp"
#include "platform/folder_sync_failures.hpp"
#include "platform/interruption.hpp"
#include "platform/rename.hpp"
#include "platform/temporary_name.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/write_all.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

// Enough attempts that only a folder full of our own leftovers, or an attacker who can
// predict the generator, can exhaust them.
constexpr int max_name_attempts = 100;

fs::path parent_folder(const fs::path& path) {
  fs::path parent = path.parent_path();
  return parent.empty() ? fs::path{L"."} : parent;
}

}  // namespace

struct TemporaryFile::State {
  fs::path path;
  windows::UniqueHandle handle;
  std::optional<DeleteOnInterruption> delete_on_interruption;  // until published

  ~State() {
    if (path.empty()) return;  // published
    handle.reset();
    ::DeleteFileW(windows::api_path(path).c_str());
  }
};

TemporaryFile::TemporaryFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
TemporaryFile::~TemporaryFile() = default;
TemporaryFile::TemporaryFile(TemporaryFile&&) noexcept = default;
TemporaryFile& TemporaryFile::operator=(TemporaryFile&&) noexcept = default;

const fs::path& TemporaryFile::path() const { return state_->path; }

std::expected<TemporaryFile, std::error_code> TemporaryFile::create_in(const fs::path& directory) {
  for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
    // The name is ASCII, the same in every code page.
    fs::path path = directory / random_temporary_name();
    // CREATE_NEW never opens an existing entry, and with FILE_FLAG_OPEN_REPARSE_POINT a link
    // under the name counts as existing instead of being followed. No other program may open
    // the half-written file to read or write it; deleting it stays allowed, so that an
    // interruption can remove it while it is still open here. We read it back through this
    // handle only, as a second one would be refused by that same rule.
    windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_DELETE,
                                               nullptr, CREATE_NEW,
                                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (handle) {
      auto state = std::make_unique<State>();
      state->path = std::move(path);
      state->handle = std::move(handle);
      state->delete_on_interruption.emplace(state->path);
      return TemporaryFile{std::move(state)};
    }
    const DWORD code = ::GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      return std::unexpected(windows::windows_error(code));
    }
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::expected<void, std::error_code> TemporaryFile::write_all(std::string_view bytes) {
  return windows::write_all(state_->handle.get(), bytes);
}

std::expected<std::size_t, std::error_code> TemporaryFile::read_at(std::uint64_t offset,
                                                                   std::span<char> buffer) const {
  constexpr std::size_t largest_read = 1U << 30;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const HANDLE handle = state_->handle.get();
  const bool read = ::ReadFile(handle, buffer.data(), static_cast<DWORD>(std::min(buffer.size(), largest_read)),
                               &count, &at) != 0;
  const DWORD code = read ? ERROR_SUCCESS : ::GetLastError();
  // A read at an offset moves the handle's file pointer too; writes must go on at the end.
  LARGE_INTEGER none{};
  if (!::SetFilePointerEx(handle, none, nullptr, FILE_END)) return std::unexpected(windows::last_error());
  if (code == ERROR_HANDLE_EOF) return 0;
  if (code != ERROR_SUCCESS) return std::unexpected(windows::windows_error(code));
  return count;
}

// A new file takes its access rights from its folder's inherited ACL, as every other
// program's files there do; there is no mode to widen after the body is complete.
std::expected<void, std::error_code> TemporaryFile::use_default_permissions() { return {}; }

std::expected<void, PublishError> TemporaryFile::publish(const fs::path& destination, Replace replace,
                                                         const crash_test::PublishCrashPoints& crash_points) && {
  // Taking the state makes this object empty; should a step fail, the state's destructor
  // deletes the file on the way out.
  std::unique_ptr<State> state = std::move(state_);
  using enum PublishError::Step;

  if (!::FlushFileBuffers(state->handle.get())) return std::unexpected(PublishError{SyncFile, windows::last_error()});
  crash_test::pass_crash_point(crash_points.after_file_sync);
  if (!::CloseHandle(state->handle.release())) return std::unexpected(PublishError{CloseFile, windows::last_error()});

  auto moved = replace == Replace::Existing ? rename_replacing(state->path, destination)
                                            : rename_without_replacing(state->path, destination);
  if (!moved) return std::unexpected(PublishError{Rename, moved.error()});
  state->path.clear();
  state->delete_on_interruption.reset();
  crash_test::pass_crash_point(crash_points.after_rename);

  // The rename has happened: the file is published whatever the folder sync answers.
  const fs::path folder = parent_folder(destination);
  if (auto synced = sync_directory(folder); !synced) note_folder_sync_failure(folder, synced.error());
  crash_test::pass_crash_point(crash_points.after_folder_sync);
  return {};
}

}  // namespace tavrell_downloader::platform
