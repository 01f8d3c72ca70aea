#pragma once

#include <string_view>

namespace tavrell_downloader::platform {

// Writes `text` and a line feed to the standard error stream in one system call where the
// stream accepts it all at once, so that the line is not split by another writer. Failures
// are ignored: there is nowhere left to report them. Safe to call from a signal handler.
void write_standard_error_line(std::string_view text) noexcept;

}  // namespace tavrell_downloader::platform
