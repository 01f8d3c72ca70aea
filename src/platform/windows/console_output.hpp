#pragma once

#include <windows.h>

#include <expected>
#include <string_view>
#include <system_error>

// The console as our output finds it is the user's (often cmd.exe's or PowerShell's, shared
// with them): we switch it to UTF-8 and to ANSI escape sequences on first use and put both
// back as they were at exit, after Ctrl+C and after a crash.
namespace tavrell_downloader::platform::windows {

// Writes `bytes` (UTF-8, possibly with escape sequences) to `handle`, a console or not.
// Allocates nothing, so a crash report can use it.
std::expected<void, std::error_code> write_output(HANDLE handle, std::string_view bytes) noexcept;

// Puts back the code page and the output modes changed by write_output. Safe to call from
// any thread, more than once.
void restore_console_output() noexcept;

}  // namespace tavrell_downloader::platform::windows
