#include <fcntl.h>
#include <unistd.h>

#include "platform/directories.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> sync_directory(const std::filesystem::path& directory) {
  posix::UniqueFd fd{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.get() < 0) return std::unexpected(posix::last_error());
  if (::fsync(fd.get()) != 0) return std::unexpected(posix::last_error());
  return {};
}

}  // namespace tavrell_downloader::platform
