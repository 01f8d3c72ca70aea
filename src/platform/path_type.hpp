#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

enum class PathType { Absent, RegularFile, Directory, SymbolicLink, Other };

// What is at `path` itself: a symbolic link in the last component is reported as a link,
// never followed. Only "no such entry" is Absent; every other failure to look is an error.
[[nodiscard]] std::expected<PathType, std::error_code> inspect_path(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
