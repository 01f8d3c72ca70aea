#include "platform/readable_file.hpp"

#include <algorithm>

#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

// A folder opens as on POSIX, and reading it fails: Windows refuses to open a folder as a
// file at all, which would make it look like a file that may not be read.
struct ReadableFile::State {
  windows::UniqueHandle handle;
  bool is_folder = false;
};

ReadableFile::ReadableFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
ReadableFile::~ReadableFile() = default;
ReadableFile::ReadableFile(ReadableFile&&) noexcept = default;
ReadableFile& ReadableFile::operator=(ReadableFile&&) noexcept = default;

std::expected<ReadableFile, std::error_code> ReadableFile::open(const std::filesystem::path& path) {
  // Others may go on writing, renaming or deleting the file while we read, as on POSIX.
  windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!handle) {
    const std::error_code error = windows::last_error();
    const DWORD attributes = ::GetFileAttributesW(windows::api_path(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return ReadableFile{std::make_unique<State>(windows::UniqueHandle{}, true)};
    }
    return std::unexpected(error);
  }
  return ReadableFile{std::make_unique<State>(std::move(handle))};
}

std::expected<std::size_t, std::error_code> ReadableFile::read(std::span<char> buffer) {
  constexpr std::size_t largest_read = 1U << 30;
  if (state_->is_folder) return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  DWORD count = 0;
  if (!::ReadFile(state_->handle.get(), buffer.data(), static_cast<DWORD>(std::min(buffer.size(), largest_read)),
                  &count, nullptr)) {
    return std::unexpected(windows::last_error());
  }
  return count;
}

}  // namespace tavrell_downloader::platform
