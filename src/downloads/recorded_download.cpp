#include "downloads/recorded_download.hpp"

#include "downloads/destination.hpp"
#include "downloads/download_to_temporary.hpp"
#include "downloads/publication.hpp"
#include "error/try.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::downloads {
namespace {

namespace invoices = vendor::invoices;

// How an invoice ended up under its final name.
enum class Placement { Published, FoundInPlace };

// Never replaces what is under the name. A regular file there with exactly the downloaded
// bytes is this very invoice, saved by an earlier run before the history was cleared: it is
// taken as it is, so that such a file does not fail its invoice on every later run.
std::expected<Placement, DownloadError> place_without_replacing(platform::TemporaryFile file,
                                                                const std::filesystem::path& destination) {
  if (auto available = ensure_destination_is_available(destination); !available) {
    const bool exists = available.error().kind() == DownloadError::Kind::DestinationExists;
    if (exists && holds_downloaded_invoice(destination, file)) return Placement::FoundInPlace;
    return std::unexpected(std::move(available).error());
  }
  TRY(publish(std::move(file), destination));
  return Placement::Published;
}

std::expected<Placement, DownloadError> place_replacing(platform::TemporaryFile file,
                                                        const std::filesystem::path& destination) {
  TRY_ASSIGN(const bool file_there, inspect_redownload_destination(destination));
  if (file_there) {
    TRY(publish_replacement(std::move(file), destination));
  } else {
    TRY(publish(std::move(file), destination));
  }
  return Placement::Published;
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
  // Two invoices can get one name (the same invoice number on the same day): a re-download
  // replaces only a file that is this invoice's own, never the other one's.
  const bool replace = mode == state::DownloadMode::Redownload && state.may_replace(recorded.relative_path, invoice.id);
  TRY_ASSIGN(const Placement placement, replace ? place_replacing(std::move(downloaded.file), destination)
                                                : place_without_replacing(std::move(downloaded.file), destination));

  // Only a file that is durably in place is recorded: the history must never name an
  // invoice whose file a power cut could still take away.
  if (auto saved = state.record_downloaded(paths, invoice.id, {invoice.order_date, recorded.relative_path}); !saved) {
    return std::unexpected(RecordedDownloadError::StateFailure{std::move(saved).error(), std::move(recorded.naming_warning)});
  }
  if (placement == Placement::FoundInPlace) return DownloadOutcome::found_in_place();
  return DownloadOutcome::downloaded(std::move(recorded.relative_path), std::move(recorded.naming_warning));
}

}  // namespace tavrell_downloader::downloads
