#pragma once

#include <expected>
#include <filesystem>

#include "downloads/download_error.hpp"
#include "platform/temporary_file.hpp"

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

// Whether a regular file under `destination` holds exactly the bytes of the downloaded
// invoice in `file`: then it is this invoice, saved by an earlier run that the history no
// longer knows of. Anything but a regular file, and a file that cannot be read to its end,
// is not; the answer then stays the safe one, that something else is there.
bool holds_downloaded_invoice(const std::filesystem::path& destination, const platform::TemporaryFile& file);

// The folder that holds `destination` ("." for a bare name); InvalidDestination when the
// path names no file.
std::expected<std::filesystem::path, DownloadError> destination_parent(const std::filesystem::path& destination);

}  // namespace tavrell_downloader::downloads
