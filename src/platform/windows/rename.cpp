#include "platform/rename.hpp"

#include <windows.h>

#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk, which is the sync of
// the folder entry that POSIX needs a separate call for.

std::expected<void, std::error_code> rename_replacing(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
  if (!::MoveFileExW(windows::api_path(from).c_str(), windows::api_path(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(windows::last_error());
  }
  return {};
}

std::expected<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                              const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the file system refuses any existing name in the same
  // step as the move, links included.
  if (!::MoveFileExW(windows::api_path(from).c_str(), windows::api_path(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
    return std::unexpected(windows::last_error());
  }
  return {};
}

std::expected<void, std::error_code> rename_without_replacing_by_link(const std::filesystem::path& from,
                                                                      const std::filesystem::path& to) {
  if (!::CreateHardLinkW(windows::api_path(to).c_str(), windows::api_path(from).c_str(), nullptr)) {
    return std::unexpected(windows::last_error());
  }
  // The file is complete under its new name now. Should the old name stay behind, it is a
  // second link to the same file, not a partial one, so the move still counts as done.
  static_cast<void>(::DeleteFileW(windows::api_path(from).c_str()));
  return {};
}

}  // namespace tavrell_downloader::platform
