#pragma once

#include <optional>

#include "downloads/invoice_naming_warning.hpp"

namespace tavrell_downloader::downloads {

// How one invoice ended when nothing failed.
struct DownloadOutcome {
  enum class Kind {
    Skipped,      // already in the history: no request, no file
    FoundInPlace, // the same bytes were already under the final name: recorded, nothing replaced
    Downloaded,   // published and recorded
  };

  static DownloadOutcome skipped() { return {Kind::Skipped, std::nullopt}; }
  static DownloadOutcome found_in_place() { return {Kind::FoundInPlace, std::nullopt}; }
  static DownloadOutcome downloaded(std::optional<InvoiceNamingWarning> warning) {
    return {Kind::Downloaded, std::move(warning)};
  }

  Kind kind;
  // Only ever set for Downloaded.
  std::optional<InvoiceNamingWarning> naming_warning;

  friend bool operator==(const DownloadOutcome&, const DownloadOutcome&) = default;
};

}  // namespace tavrell_downloader::downloads
