#include <fcntl.h>
#include <unistd.h>

#include "platform/directories.hpp"
#include "platform/folder_calls.hpp"
#include "platform/posix/last_error.hpp"
#include "platform/posix/unique_fd.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> sync_directory(const std::filesystem::path& directory) {
  if (const std::error_code injected = pass_folder_call(FolderCall::Sync, directory)) {
    return std::unexpected(injected);
  }
  posix::UniqueFd fd{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (fd.get() < 0) return std::unexpected(posix::last_error());
  if (::fsync(fd.get()) != 0) return std::unexpected(posix::last_error());
  return {};
}

}  // namespace tavrell_downloader::platform
