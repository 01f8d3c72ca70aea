#include "platform/readable_file.hpp"

#include <algorithm>

#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

struct ReadableFile::State {
  windows::UniqueHandle handle;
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
  if (!handle) return std::unexpected(windows::last_error());
  return ReadableFile{std::make_unique<State>(std::move(handle))};
}

std::expected<std::size_t, std::error_code> ReadableFile::read(std::span<char> buffer) {
  constexpr std::size_t largest_read = 1U << 30;
  DWORD count = 0;
  if (!::ReadFile(state_->handle.get(), buffer.data(), static_cast<DWORD>(std::min(buffer.size(), largest_read)),
                  &count, nullptr)) {
    return std::unexpected(windows::last_error());
  }
  return count;
}

}  // namespace tavrell_downloader::platform
