#include "downloads/publication.hpp"

#include "downloads/destination.hpp"
#include "error/try.hpp"

namespace tavrell_downloader::downloads {
namespace {

DownloadError publish_error(const platform::PublishError& error, platform::Replace replace) {
  if (replace == platform::Replace::Never && error.step == platform::PublishError::Step::Rename &&
      error.cause == std::errc::file_exists) {
    return DownloadError{DownloadError::Kind::DestinationExists};
  }
  return DownloadError{DownloadError::Kind::Publish, error.cause};
}

std::expected<void, DownloadError> move_into_place(platform::TemporaryFile file,
                                                   const std::filesystem::path& destination,
                                                   platform::Replace replace) {
  TRY(destination_parent(destination));
  // The invoice is the user's file from now on, readable as the user's other files are; it
  // stayed private while it was incomplete and unchecked.
  if (auto shared = file.use_default_permissions(); !shared) {
    return std::unexpected(DownloadError{DownloadError::Kind::Publish, shared.error()});
  }
  auto published = std::move(file).publish(destination, replace, crash_test::invoice_publish_points);
  if (!published) return std::unexpected(publish_error(published.error(), replace));
  return {};
}

}  // namespace

std::expected<void, DownloadError> publish(platform::TemporaryFile file, const std::filesystem::path& destination) {
  return move_into_place(std::move(file), destination, platform::Replace::Never);
}

std::expected<void, DownloadError> publish_replacement(platform::TemporaryFile file,
                                                       const std::filesystem::path& destination) {
  TRY_ASSIGN(const bool file_there, inspect_redownload_destination(destination));
  if (!file_there) {
    return std::unexpected(DownloadError{DownloadError::Kind::InspectDestination,
                                         std::make_error_code(std::errc::no_such_file_or_directory)});
  }
  return move_into_place(std::move(file), destination, platform::Replace::Existing);
}

}  // namespace tavrell_downloader::downloads
