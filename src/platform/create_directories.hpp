#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Creates a folder and every missing parent; an existing folder is success, anything else
// standing in the way is an error.
std::expected<void, std::error_code> create_directories(const std::filesystem::path& directory);

}  // namespace tavrell_downloader::platform
