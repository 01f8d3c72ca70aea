#pragma once

#include <expected>
#include <filesystem>

#include "downloads/download_error.hpp"
#include "platform/temporary_file.hpp"

// Moves a complete, checked invoice file from its temporary name to its final name in one
// rename. The file is forced to stable storage before the rename and the folder entry after
// it, so that an invoice the history later calls downloaded survives a power cut. The
// temporary file is deleted whenever the move does not happen.
namespace tavrell_downloader::downloads {

// Only if nothing at all is under `destination`: DestinationExists otherwise, even when
// something appeared there after it was last looked at.
std::expected<void, DownloadError> publish(platform::TemporaryFile file, const std::filesystem::path& destination);

// Replaces the regular file under `destination`. It is looked at once more first: gone is
// InspectDestination, a folder, a link or a special file DestinationNotRegular. A failed rename leaves the
// old file as it was.
std::expected<void, DownloadError> publish_replacement(platform::TemporaryFile file,
                                                       const std::filesystem::path& destination);

}  // namespace tavrell_downloader::downloads
