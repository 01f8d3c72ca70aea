#include "platform/console_window.hpp"

namespace tavrell_downloader::platform {

// A POSIX program always runs in a terminal that outlives it.
void keep_console_window_open_after_error() {}

}  // namespace tavrell_downloader::platform
