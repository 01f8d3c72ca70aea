#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "batch/batch_summary.hpp"
#include "discovery/discovery_error.hpp"
#include "paths/app_paths.hpp"
#include "state/download_mode.hpp"
#include "state/download_state.hpp"
#include "ui/progress.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::ui {

// How a download command tells the user what happens. Warnings and errors always go to
// standard error; these settings cover the rest.
struct DownloadReporting {
  ProgressDisplay& progress;
  // The Found line and the summary's counts on standard output; off for a quiet run.
  bool results_shown = true;
  // One line per saved file (its path below the invoice folder), for the log or mail of an
  // unattended run.
  bool saved_files_listed = false;
};

// The menu's download entries: finds the invoices of the recent orders (no year) or of one
// calendar year, fetches those the mode asks for, and tells the user what happened, with a
// live progress display on the terminal. Every failure is reported here; it never ends the
// program. Returns the batch's summary, or nothing when discovery failed and no batch ran.
std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode);

// The same, drawing its progress on `progress`.
std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode, ProgressDisplay& progress);

// The same, reporting as `reporting` says.
std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode, const DownloadReporting& reporting);

// The orders whose invoice links could not be read; nothing when there are none.
void print_discovery_warnings(std::span<const discovery::DiscoveryWarning> warnings);

// The counts of a batch, then its naming warnings, failures and stop, one per line.
void print_summary(const batch::BatchSummary& summary, std::size_t discovery_warning_count);

// The summary's naming warnings, failures and stop, without its counts.
void print_summary_problems(const batch::BatchSummary& summary);

// An invoice id as the screen shows it: at most 120 characters, control characters replaced.
std::string safe_invoice_id(std::string_view id);

}  // namespace tavrell_downloader::ui
