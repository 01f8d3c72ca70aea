#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::downloads {

// The failure of fetching one invoice file or putting it in its place: a portal error, or a
// problem with the file itself. The message is fixed per kind; the portal or OS cause
// travels beside it and never enters it.
class DownloadError {
 public:
  enum class Kind {
    Vendor,
    InvalidDestination,
    DestinationExists,
    DestinationNotRegular,
    InspectDestination,
    CreateTemporaryFile,
    WriteTemporaryFile,
    InvalidPdf,
    Publish,
  };

  DownloadError(vendor::VendorError error)  // NOLINT(google-explicit-constructor): TRY converts
      : kind_(Kind::Vendor), vendor_(std::move(error)) {}
  // For every kind but Vendor; `cause` is the OS error where the kind has one.
  explicit DownloadError(Kind kind, std::error_code cause = {}) : kind_(kind), cause_(cause) {}

  Kind kind() const { return kind_; }
  std::string message() const;
  std::string_view kind_name() const;

  // The portal error of a Vendor failure; nullptr for every other kind.
  const vendor::VendorError* vendor_error() const { return vendor_ ? &*vendor_ : nullptr; }
  // The OS error of a file failure; empty for the kinds that have none.
  std::error_code cause() const { return cause_; }

 private:
  Kind kind_;
  std::optional<vendor::VendorError> vendor_;
  std::error_code cause_;
};

}  // namespace tavrell_downloader::downloads
