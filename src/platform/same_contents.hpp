#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "platform/temporary_file.hpp"

namespace tavrell_downloader::platform {

// Whether the file at `path` holds exactly the bytes written to `file`. Both are read side by
// side in small pieces, so files of any size cost the same little memory, and the first
// difference ends the reading; files of different sizes are told apart without reading
// either.
[[nodiscard]] std::expected<bool, std::error_code> have_same_contents(const TemporaryFile& file,
                                                                      const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
