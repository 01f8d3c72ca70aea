#pragma once

#include <string_view>

namespace tavrell_downloader::platform {

// Writes `text` and a line feed to the standard output stream, unbuffered, so that results
// and the messages on the error stream reach the terminal in the order they were written.
// Failures are ignored: a closed output must not end the program.
void write_standard_output_line(std::string_view text) noexcept;

}  // namespace tavrell_downloader::platform
