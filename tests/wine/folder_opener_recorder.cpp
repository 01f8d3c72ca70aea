// Stands in for Explorer while the Windows program runs under wine: the wine end-to-end
// tests make it the prefix's command for opening a folder, and it appends the folder it was
// handed to a file, one line each, so that the test sees the folder a user would have seen.
//   folder_opener_recorder RECORD_FILE FOLDER

#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/wide_text.hpp"

namespace {

bool append(const wchar_t* record_file, const std::string& text) {
  const HANDLE file = ::CreateFileW(record_file, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  // One write per line: the test reads the file while openers may still be starting.
  const BOOL wrote = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  return wrote != FALSE && written == text.size();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 64;
  const std::optional<std::string> folder = tavrell_downloader::platform::windows::to_utf8(argv[2]);
  if (!folder) return 65;
  return append(argv[1], *folder + "\n") ? 0 : 1;
}
