#include "platform/directories.hpp"

namespace tavrell_downloader::platform {

std::expected<void, std::error_code> create_directory_tree(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return std::unexpected(error);
  return {};
}

}  // namespace tavrell_downloader::platform
