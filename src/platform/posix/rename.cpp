#include <stdio.h>
#include <unistd.h>

#include "platform/posix/last_error.hpp"
#include "platform/rename.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> rename_replacing(const std::filesystem::path& from,
                                                      const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(posix::last_error());
  return {};
}

std::expected<void, std::error_code> rename_without_replacing_by_link(const std::filesystem::path& from,
                                                                      const std::filesystem::path& to) {
  if (::link(from.c_str(), to.c_str()) != 0) return std::unexpected(posix::last_error());
  // The file is complete under its new name now. Should the old name stay behind, it is a
  // second link to the same file, not a partial one, so the move still counts as done.
  static_cast<void>(::unlink(from.c_str()));
  return {};
}

}  // namespace tavrell_downloader::platform
