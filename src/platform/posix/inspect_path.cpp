#include <sys/stat.h>

#include "platform/path_type.hpp"
#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform {

std::expected<PathType, std::error_code> inspect_path(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return PathType::Absent;
    return std::unexpected(posix::last_error());
  }
  if (S_ISREG(status.st_mode)) return PathType::RegularFile;
  if (S_ISDIR(status.st_mode)) return PathType::Directory;
  if (S_ISLNK(status.st_mode)) return PathType::SymbolicLink;
  return PathType::Other;
}

}  // namespace tavrell_downloader::platform
