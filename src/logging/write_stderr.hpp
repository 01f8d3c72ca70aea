#pragma once

#include <string_view>

namespace tavrell_downloader::logging {

// Writes `message` and a line feed to the error stream; a failure of that write is ignored.
void write_stderr(std::string_view message) noexcept;

}  // namespace tavrell_downloader::logging
