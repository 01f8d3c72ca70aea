#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tavrell_downloader::platform {

struct DirectoryEntry {
  // The name exactly as the file system holds it; it need not be valid UTF-8.
  std::string name;
  // True for a folder and for a link that leads to one.
  bool is_directory = false;
};

// The entries of a folder, without "." and "..". An error while reading any entry ends the
// listing with that error rather than returning part of the folder.
[[nodiscard]] std::expected<std::vector<DirectoryEntry>, std::error_code> list_directory(
    const std::filesystem::path& directory);

}  // namespace tavrell_downloader::platform
