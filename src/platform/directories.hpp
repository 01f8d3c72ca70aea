#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Creates `directory` and every missing parent; an existing folder is success, anything
// else in the way is an error.
[[nodiscard]] std::expected<void, std::error_code> create_directory_tree(const std::filesystem::path& directory);

// Forces the entries of `directory` (names created, renamed or removed in it) to stable
// storage, so that a rename into it survives a power cut.
[[nodiscard]] std::expected<void, std::error_code> sync_directory(const std::filesystem::path& directory);

}  // namespace tavrell_downloader::platform
