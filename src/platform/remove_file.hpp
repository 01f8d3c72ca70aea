#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Deletes one file (or link); never a folder.
[[nodiscard]] std::expected<void, std::error_code> remove_file(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
