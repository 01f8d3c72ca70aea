#pragma once

#include <filesystem>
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

  static DownloadOutcome skipped() { return {Kind::Skipped, {}, std::nullopt}; }
  static DownloadOutcome found_in_place() { return {Kind::FoundInPlace, {}, std::nullopt}; }
  static DownloadOutcome downloaded(std::filesystem::path relative_path, std::optional<InvoiceNamingWarning> warning) {
    return {Kind::Downloaded, std::move(relative_path), std::move(warning)};
  }

  Kind kind;
  // Downloaded: where the file went, below the invoice folder. Empty otherwise.
  std::filesystem::path relative_path;
  // Only ever set for Downloaded.
  std::optional<InvoiceNamingWarning> naming_warning;

  friend bool operator==(const DownloadOutcome&, const DownloadOutcome&) = default;
};

}  // namespace tavrell_downloader::downloads
