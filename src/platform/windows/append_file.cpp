#include "platform/append_file.hpp"

#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/write_all.hpp"

namespace tavrell_downloader::platform {

struct AppendFile::State {
  windows::UniqueHandle handle;
};

namespace {

std::expected<windows::UniqueHandle, std::error_code> open_for_append(const std::filesystem::path& path,
                                                                      DWORD disposition) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file, as
  // O_APPEND does. Sharing lets the log be read, and old logs deleted, while we write.
  windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (!handle) return std::unexpected(windows::last_error());
  return handle;
}

}  // namespace

AppendFile::AppendFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
AppendFile::~AppendFile() = default;
AppendFile::AppendFile(AppendFile&&) noexcept = default;
AppendFile& AppendFile::operator=(AppendFile&&) noexcept = default;

std::expected<AppendFile, std::error_code> AppendFile::open_or_create(const std::filesystem::path& path) {
  auto handle = open_for_append(path, OPEN_ALWAYS);
  if (!handle) return std::unexpected(handle.error());
  return AppendFile{std::make_unique<State>(std::move(*handle))};
}

std::expected<AppendFile, std::error_code> AppendFile::open_existing(const std::filesystem::path& path) {
  auto handle = open_for_append(path, OPEN_EXISTING);
  if (!handle) return std::unexpected(handle.error());
  return AppendFile{std::make_unique<State>(std::move(*handle))};
}

std::expected<void, std::error_code> AppendFile::write_all(std::string_view bytes) {
  return windows::write_all(state_->handle.get(), bytes);
}

}  // namespace tavrell_downloader::platform
