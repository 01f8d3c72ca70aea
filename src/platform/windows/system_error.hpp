#pragma once

#include <windows.h>

#include <system_error>

namespace tavrell_downloader::platform::windows {

// Windows' own error codes (GetLastError), kept as they are for the log, but comparable with
// the portable conditions the callers test for (std::errc::file_exists, no_such_file_or_directory…).
const std::error_category& windows_category() noexcept;

inline std::error_code windows_error(DWORD code) { return {static_cast<int>(code), windows_category()}; }

// The error of the call that just failed.
inline std::error_code last_error() { return windows_error(::GetLastError()); }

}  // namespace tavrell_downloader::platform::windows
