#include "logging/write_stderr.hpp"

#include "platform/standard_error.hpp"

namespace tavrell_downloader::logging {

void write_stderr(std::string_view message) noexcept { platform::write_standard_error_line(message); }

}  // namespace tavrell_downloader::logging
