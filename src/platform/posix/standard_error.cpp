#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"

#include <cerrno>
#include <sys/uio.h>
#include <unistd.h>

namespace tavrell_downloader::platform {
namespace {

void write_line(int descriptor, std::string_view text) noexcept {
  static char line_feed = '\n';
  iovec pieces[2] = {{const_cast<char*>(text.data()), text.size()}, {&line_feed, 1}};
  iovec* next = pieces;
  int remaining = 2;
  while (remaining > 0) {
    const ssize_t written = ::writev(descriptor, next, remaining);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    auto left = static_cast<std::size_t>(written);
    while (remaining > 0 && left >= next->iov_len) {
      left -= next->iov_len;
      ++next;
      --remaining;
    }
    if (remaining > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + left;
      next->iov_len -= left;
    }
  }
}

}  // namespace

void write_standard_error_line(std::string_view text) noexcept { write_line(STDERR_FILENO, text); }

void write_standard_output_line(std::string_view text) noexcept { write_line(STDOUT_FILENO, text); }

}  // namespace tavrell_downloader::platform
