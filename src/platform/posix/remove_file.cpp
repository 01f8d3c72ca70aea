#include "platform/remove_file.hpp"

#include <cerrno>
#include <unistd.h>

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> remove_file(const std::filesystem::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(std::error_code{errno, std::generic_category()});
  return {};
}

}  // namespace tavrell_downloader::platform
