#pragma once

namespace tavrell_downloader::platform {

// A console window that closes with the program (Windows, started by a double-click) would
// take an error message with it before anyone read it. When this program is the only one
// attached to its console, this asks "Press Enter to close this window." and waits for the
// line; started from a terminal, or where programs get no window of their own, it returns
// at once.
void keep_console_window_open_after_error();

}  // namespace tavrell_downloader::platform
