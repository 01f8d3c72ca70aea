#include "platform/temporary_file.hpp"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/directories.hpp"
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
    // interruption can remove it while it is still open here.
    windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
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

  if (auto synced = sync_directory(parent_folder(destination)); !synced) {
    return std::unexpected(PublishError{SyncDirectory, synced.error()});
  }
  crash_test::pass_crash_point(crash_points.after_folder_sync);
  return {};
}

}  // namespace tavrell_downloader::platform
