#include "platform/remove_file.hpp"

#include <windows.h>

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> remove_file(const std::filesystem::path& path) {
  if (!::DeleteFileW(windows::api_path(path).c_str())) return std::unexpected(windows::last_error());
  return {};
}

}  // namespace tavrell_downloader::platform
