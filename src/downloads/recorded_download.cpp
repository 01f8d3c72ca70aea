#include "downloads/recorded_download.hpp"

#include "downloads/destination.hpp"
#include "downloads/download_to_temporary.hpp"
#include "downloads/publication.hpp"
#include "error/try.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::downloads {
namespace {

namespace invoices = vendor::invoices;

std::expected<void, DownloadError> publish_new(platform::TemporaryFile file, const std::filesystem::path& destination) {
  TRY(ensure_destination_is_available(destination));
  return publish(std::move(file), destination);
}

std::expected<void, DownloadError> publish_again(platform::TemporaryFile file,
                                                 const std::filesystem::path& destination) {
  TRY_ASSIGN(const bool file_there, inspect_redownload_destination(destination));
  if (file_there) return publish_replacement(std::move(file), destination);
  return publish(std::move(file), destination);
}

}  // namespace

std::expected<RecordedPath, paths::PathError> recorded_relative_path(
    const invoices::Invoice& invoice, const std::expected<std::string, invoices::InvoiceFilenameIssue>& invoice_number) {
  if (invoice_number) {
    TRY_ASSIGN(auto path, paths::AppPaths::numbered_invoice_relative_path(invoice.order_date, *invoice_number));
    return RecordedPath{std::move(path), std::nullopt};
  }
  TRY_ASSIGN(auto path, paths::AppPaths::fallback_invoice_relative_path(invoice.order_date, invoice.id));
  InvoiceNamingWarning warning{text::path_to_text(path.filename()), invoice_number.error()};
  return RecordedPath{std::move(path), std::move(warning)};
}

std::expected<DownloadOutcome, RecordedDownloadError> download_recorded_invoice(
    const vendor::VendorClient& client, const paths::AppPaths& paths, state::DownloadState& state,
    const invoices::Invoice& invoice, state::DownloadMode mode) {
  if (mode == state::DownloadMode::NewOnly && state.is_downloaded(invoice.id)) return DownloadOutcome::skipped();

  TRY_ASSIGN(const auto year_directory, paths.prepare_invoice_year_directory(invoice.order_date));
  TRY_ASSIGN(auto downloaded, download_to_temporary(client, invoice, year_directory));
  TRY_ASSIGN(auto recorded, recorded_relative_path(invoice, downloaded.invoice_number));

  const std::filesystem::path destination = paths.invoice_dir() / recorded.relative_path;
  if (mode == state::DownloadMode::NewOnly) {
    TRY(publish_new(std::move(downloaded.file), destination));
  } else {
    TRY(publish_again(std::move(downloaded.file), destination));
  }

  // Only a file that is durably in place is recorded: the history must never name an
  // invoice whose file a power cut could still take away.
  if (auto saved = state.record_downloaded(paths, invoice.id, {invoice.order_date, recorded.relative_path}); !saved) {
    return std::unexpected(RecordedDownloadError::StateFailure{std::move(saved).error(), std::move(recorded.naming_warning)});
  }
  return DownloadOutcome::downloaded(std::move(recorded.relative_path), std::move(recorded.naming_warning));
}

}  // namespace tavrell_downloader::downloads
