#pragma once

#include <expected>
#include <filesystem>

#include "downloads/download_error.hpp"

// Looks at an invoice's final name before publishing. Every look is at the name itself: a
// symbolic link there is reported as a link and never followed.
namespace tavrell_downloader::downloads {

// Nothing when the name is free; DestinationExists for anything there (file, folder, link),
// InspectDestination when the name cannot be looked at.
std::expected<void, DownloadError> ensure_destination_is_available(const std::filesystem::path& destination);

// Whether a file is there that a re-download may replace: false when the name is free;
// DestinationNotRegular for a folder, a link or a special file (FIFO, socket, device),
// InspectDestination when it cannot be looked at.
std::expected<bool, DownloadError> inspect_redownload_destination(const std::filesystem::path& destination);

// The folder that holds `destination` ("." for a bare name); InvalidDestination when the
// path names no file.
std::expected<std::filesystem::path, DownloadError> destination_parent(const std::filesystem::path& destination);

}  // namespace tavrell_downloader::downloads
