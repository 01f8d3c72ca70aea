#include <windows.h>

#include "platform/directories.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

// NTFS journals its metadata, and our renames ask for MOVEFILE_WRITE_THROUGH, so a folder
// entry needs no flush of its own (Windows has no call for one either); only a missing folder
// is still an error, as it is everywhere else.
std::expected<void, std::error_code> sync_directory(const std::filesystem::path& directory) {
  const DWORD attributes = ::GetFileAttributesW(windows::api_path(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::unexpected(windows::last_error());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  return {};
}

}  // namespace tavrell_downloader::platform
