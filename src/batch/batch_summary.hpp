#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "downloads/invoice_naming_warning.hpp"
#include "downloads/recorded_download_error.hpp"
#include "state/state_error.hpp"

namespace tavrell_downloader::batch {

// Invoice ids are kept here as the portal sent them; only their log and screen forms are
// made safe.

struct DownloadFailure {
  std::string invoice_id;
  downloads::RecordedDownloadError error;
};

struct DownloadNamingWarning {
  std::string invoice_id;
  downloads::InvoiceNamingWarning warning;
};

// The batch ended early: this invoice was published, but the history could not record it,
// and no later invoice was attempted.
struct BatchStop {
  std::string invoice_id;
  state::StateError error;
};

// What a batch did. It never fails as a whole: every problem is in here.
struct BatchSummary {
  // Published, including an invoice whose history save then failed.
  std::size_t downloaded = 0;
  // The published and recorded files, below the invoice folder, in the order they arrived.
  std::vector<std::filesystem::path> saved_files;
  // The plan's skipped ones plus those found already downloaded when their turn came.
  std::size_t skipped = 0;
  std::vector<DownloadFailure> failures;
  std::vector<DownloadNamingWarning> naming_warnings;
  // Planned invoices left untouched because the batch stopped.
  std::size_t unattempted = 0;
  // The order years of the invoices published, whose year folders got new files.
  std::set<std::chrono::year> saved_years;
  std::optional<BatchStop> stop;
};

}  // namespace tavrell_downloader::batch
