#include "platform/remove_file.hpp"

#include <unistd.h>

#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(posix::last_error());
  return {};
}

}  // namespace tavrell_downloader::platform
