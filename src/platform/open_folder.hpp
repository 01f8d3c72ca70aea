#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::platform {

// Shows `folder` in the desktop's file browser. The helper program is started without a
// shell, so no character of the path is ever interpreted; its own output is discarded so
// that it cannot disturb the terminal. Failing to start it, or its reporting a failure,
// is the error.
[[nodiscard]] std::expected<void, std::error_code> open_folder(const std::filesystem::path& folder);

// The category of a helper program that ran but reported failure: the code is its exit
// status, or 128 plus the signal that ended it.
const std::error_category& folder_opener_category();

}  // namespace tavrell_downloader::platform
