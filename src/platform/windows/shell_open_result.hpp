#pragma once

#include <windows.h>

#include <expected>
#include <system_error>

namespace tavrell_downloader::platform::windows {

// What ShellExecuteW's return value means: above 32 the shell started the folder window;
// at or below, the value is the shell's reason for not doing so (a missing folder, no
// program for folders, no memory), reported in the folder opener's error category. Kept
// apart so that the failures wine cannot produce on demand can be checked too.
std::expected<void, std::error_code> shell_open_result(HINSTANCE result);

}  // namespace tavrell_downloader::platform::windows
