#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "batch/batch_summary.hpp"
#include "batch/download_plan.hpp"
#include "downloads/invoice_naming_warning.hpp"
#include "downloads/recorded_download_error.hpp"
#include "paths/app_paths.hpp"
#include "state/download_state.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::batch {

// Called after each invoice with the number handled so far.
using ProgressHandler = std::function<void(std::size_t handled)>;

// Fetches the planned invoices one after another. A failed invoice is noted and the batch
// goes on; only a history that can no longer be saved stops it, right after the invoice
// concerned, since every later success could not be remembered either.
BatchSummary run_download_plan(const vendor::VendorClient& client, const paths::AppPaths& paths,
                               state::DownloadState& state, DownloadPlan plan, const ProgressHandler& on_progress);

// Adds a naming warning, if there is one, to the summary and logs it. `log_invoice_id` is
// the id's log-safe form, `invoice_id` the id as received.
void record_naming_warning(BatchSummary& summary, std::string_view log_invoice_id, std::string_view invoice_id,
                           std::optional<downloads::InvoiceNamingWarning> warning);

// The kind name the log gives a failed invoice.
std::string_view recorded_download_error_kind(const downloads::RecordedDownloadError& error);

}  // namespace tavrell_downloader::batch
