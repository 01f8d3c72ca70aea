#include "platform/path_type.hpp"

#include "platform/windows/reparse_classification.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {

std::expected<PathType, std::error_code> inspect_path(const std::filesystem::path& path) {
  // No access rights asked for: only the attributes are read, which works even on a file
  // another program holds open exclusively. The entry itself is opened, never a link's target.
  windows::UniqueHandle handle{::CreateFileW(windows::api_path(path).c_str(), 0,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING,
                                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!handle) {
    const DWORD code = ::GetLastError();
    // A missing folder on the way counts as absent too: Windows does not tell it apart from
    // a file in the way (POSIX's "not a directory").
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return PathType::Absent;
    return std::unexpected(windows::windows_error(code));
  }
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &info, sizeof info)) {
    return std::unexpected(windows::last_error());
  }
  return windows::classify_entry(info.FileAttributes, info.ReparseTag);
}

}  // namespace tavrell_downloader::platform
