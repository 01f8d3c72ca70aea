#include "downloads/destination.hpp"

#include "platform/path_type.hpp"
#include "platform/same_contents.hpp"

namespace tavrell_downloader::downloads {
namespace {

using platform::PathType;

std::expected<PathType, DownloadError> look_at(const std::filesystem::path& destination) {
  auto type = platform::inspect_path(destination);
  if (!type) return std::unexpected(DownloadError{DownloadError::Kind::InspectDestination, type.error()});
  return *type;
}

}  // namespace

std::expected<void, DownloadError> ensure_destination_is_available(const std::filesystem::path& destination) {
  auto type = look_at(destination);
  if (!type) return std::unexpected(std::move(type).error());
  if (*type != PathType::Absent) return std::unexpected(DownloadError{DownloadError::Kind::DestinationExists});
  return {};
}

std::expected<bool, DownloadError> inspect_redownload_destination(const std::filesystem::path& destination) {
  auto type = look_at(destination);
  if (!type) return std::unexpected(std::move(type).error());
  switch (*type) {
    case PathType::Absent: return false;
    case PathType::RegularFile: return true;
    // A FIFO, socket or device under the name is the user's too, and no file to replace.
    case PathType::Directory:
    case PathType::SymbolicLink:
    case PathType::Other: return std::unexpected(DownloadError{DownloadError::Kind::DestinationNotRegular});
  }
  return true;
}

bool holds_downloaded_invoice(const std::filesystem::path& destination, const platform::TemporaryFile& file) {
  const auto type = platform::inspect_path(destination);
  if (!type || *type != PathType::RegularFile) return false;
  const auto same = platform::have_same_contents(file, destination);
  return same && *same;
}

std::expected<std::filesystem::path, DownloadError> destination_parent(const std::filesystem::path& destination) {
  const std::filesystem::path name = destination.filename();
  if (name.empty() || name == "." || name == "..") return std::unexpected(DownloadError{DownloadError::Kind::InvalidDestination});
  std::filesystem::path parent = destination.parent_path();
  return parent.empty() ? std::filesystem::path{"."} : parent;
}

}  // namespace tavrell_downloader::downloads
