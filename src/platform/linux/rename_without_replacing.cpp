#include <fcntl.h>
#include <stdio.h>

#include "platform/posix/last_error.hpp"
#include "platform/rename.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> rename_without_replacing(const std::filesystem::path& from,
                                                              const std::filesystem::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  const int error = errno;
  // Some file systems (older NFS, FUSE, overlay variants) do not know the flag. A plain
  // rename would silently replace, so fall back to the hard-link form, never to that.
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return rename_without_replacing_by_link(from, to);
  return std::unexpected(std::error_code{error, std::system_category()});
}

}  // namespace tavrell_downloader::platform
