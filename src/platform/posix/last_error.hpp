#pragma once

#include <cerrno>
#include <system_error>

namespace tavrell_downloader::platform::posix {

// The error of the system call that just failed.
inline std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace tavrell_downloader::platform::posix
