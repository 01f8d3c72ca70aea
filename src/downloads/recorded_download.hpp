#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "downloads/download_outcome.hpp"
#include "downloads/invoice_naming_warning.hpp"
#include "downloads/recorded_download_error.hpp"
#include "paths/app_paths.hpp"
#include "paths/path_error.hpp"
#include "state/download_mode.hpp"
#include "state/download_state.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/invoices/invoice_filename.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::downloads {

// Where an invoice's file goes below the invoice folder, and the warning to show when the
// name had to be built from the invoice id.
struct RecordedPath {
  std::filesystem::path relative_path;
  std::optional<InvoiceNamingWarning> naming_warning;
};

// The numbered name when the response carried an invoice number (a number the naming rule
// refuses fails the invoice; the id is not used instead), otherwise the name built from the
// id, with a warning that says why.
std::expected<RecordedPath, paths::PathError> recorded_relative_path(
    const vendor::invoices::Invoice& invoice,
    const std::expected<std::string, vendor::invoices::InvoiceFilenameIssue>& invoice_number);

// Fetches one invoice, publishes it under its final name in its year folder and records it in
// the history. In NewOnly mode an invoice the history knows is skipped without a request, and
// an existing file is never replaced: one with exactly the downloaded bytes is recorded as
// found in place, any other fails the invoice. In Redownload mode an existing regular file is
// replaced, but only by a new file that passed every check, and only when it is this
// invoice's own (DownloadState::may_replace); a file of another invoice is treated as in
// NewOnly mode.
std::expected<DownloadOutcome, RecordedDownloadError> download_recorded_invoice(
    const vendor::VendorClient& client, const paths::AppPaths& paths, state::DownloadState& state,
    const vendor::invoices::Invoice& invoice, state::DownloadMode mode);

}  // namespace tavrell_downloader::downloads
