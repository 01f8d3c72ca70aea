#include "platform/directory_listing.hpp"

#include <windows.h>

#include <string_view>

#include "platform/windows/system_error.hpp"
#include "platform/windows/unique_handle.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

struct FindCloser {
  HANDLE handle;
  ~FindCloser() { ::FindClose(handle); }
};

// A link counts as what it leads to; a link that leads nowhere is no folder.
bool leads_to_directory(const std::filesystem::path& entry, const WIN32_FIND_DATAW& found) {
  if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link to its target.
  const windows::UniqueHandle opened{::CreateFileW(windows::api_path(entry).c_str(), 0,
                                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  if (!opened) return false;
  FILE_BASIC_INFO target{};
  if (!::GetFileInformationByHandleEx(opened.get(), FileBasicInfo, &target, sizeof target)) return false;
  return (target.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::expected<std::vector<DirectoryEntry>, std::error_code> list_directory(
    const std::filesystem::path& directory) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(windows::api_path(directory / L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::unexpected(windows::last_error());
  const FindCloser closer{search};

  std::vector<DirectoryEntry> entries;
  do {
    const std::wstring_view name{found.cFileName};
    if (name == L"." || name == L"..") continue;
    // A name with an unpaired surrogate cannot be written as UTF-8; such a file is none of
    // ours, so it is left out rather than listed under a name that is not its own.
    auto utf8_name = windows::to_utf8(name);
    if (!utf8_name) continue;
    entries.push_back({std::move(*utf8_name), leads_to_directory(directory / name, found)});
  } while (::FindNextFileW(search, &found));
  if (const DWORD code = ::GetLastError(); code != ERROR_NO_MORE_FILES) {
    return std::unexpected(windows::windows_error(code));
  }
  return entries;
}

}  // namespace tavrell_downloader::platform
