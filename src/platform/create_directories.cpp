#include "platform/create_directories.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> create_directories(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return std::unexpected(error);
  return {};
}

}  // namespace tavrell_downloader::platform
