#include "support/scoped_mount.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrell_downloader::testing {

std::expected<ScopedMount, std::error_code> ScopedMount::tmpfs(const std::filesystem::path& folder,
                                                               std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return std::unexpected(std::error_code(errno, std::system_category()));
  }
  return ScopedMount(folder);
}

std::expected<ScopedMount, std::error_code> ScopedMount::bind(const std::filesystem::path& source,
                                                              const std::filesystem::path& folder) {
  if (::mount(source.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    return std::unexpected(std::error_code(errno, std::system_category()));
  }
  return ScopedMount(folder);
}

ScopedMount::ScopedMount(ScopedMount&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}

ScopedMount::~ScopedMount() {
  if (!folder_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
}

void fill_file_system(const std::filesystem::path& folder, const std::filesystem::path& name) {
  const std::string path = (folder / name).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  const std::string block(4096, 'x');
  // A short write means the last free block is taken; the next write finds none.
  ssize_t written = 0;
  while ((written = ::write(fd, block.data(), block.size())) > 0) {
  }
  const int error = errno;
  ::close(fd);
  if (written < 0 && error != ENOSPC) throw std::runtime_error("filling " + path + " failed");
}

}  // namespace tavrell_downloader::testing
