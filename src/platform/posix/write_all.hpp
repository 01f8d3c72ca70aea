#pragma once

#include <unistd.h>

#include <cerrno>
#include <expected>
#include <string_view>
#include <system_error>

#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform::posix {

// Writes every byte to `fd`, continuing after short writes and interruptions.
inline std::expected<void, std::error_code> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(last_error());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace tavrell_downloader::platform::posix
