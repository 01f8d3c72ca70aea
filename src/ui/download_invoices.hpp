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

// The menu's download entries: finds the invoices of the recent orders (no year) or of one
// calendar year, fetches those the mode asks for, and tells the user what happened, with a
// live progress display on the terminal. Every failure is reported here; it never ends the
// program.
void download_invoices(std::optional<std::int32_t> year, const vendor::VendorClient& client,
                       const paths::AppPaths& paths, state::DownloadState& history, state::DownloadMode mode);

// The same, drawing its progress on `progress`.
void download_invoices(std::optional<std::int32_t> year, const vendor::VendorClient& client,
                       const paths::AppPaths& paths, state::DownloadState& history, state::DownloadMode mode,
                       ProgressDisplay& progress);

// The orders whose invoice links could not be read; nothing when there are none.
void print_discovery_warnings(std::span<const discovery::DiscoveryWarning> warnings);

// The counts of a batch, then its naming warnings, failures and stop, one per line.
void print_summary(const batch::BatchSummary& summary, std::size_t discovery_warning_count);

// An invoice id as the screen shows it: at most 120 characters, control characters replaced.
std::string safe_invoice_id(std::string_view id);

}  // namespace tavrell_downloader::ui
