#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "web/http/header_fields.hpp"

namespace tavrell_downloader::vendor::invoices {

// Why no invoice number could be read from a response. Never an error of the download:
// it only selects the fallback file name and becomes a naming warning.
class InvoiceFilenameIssue {
 public:
  enum class Variant {
    MissingFilename,
    ConflictingHeaders,
    MalformedHeader,
    ConflictingFilenames,
    UnsupportedExtendedFilename,
    UnsafeFilename,
    UnrecognizedFormat,
    FilenameTooLong,
  };

  constexpr InvoiceFilenameIssue(Variant variant) : variant_(variant) {}  // NOLINT: implicit on purpose

  constexpr Variant variant() const { return variant_; }

  // A lower-case clause, made to follow "because" in the naming warning.
  std::string_view message() const;

  friend constexpr bool operator==(InvoiceFilenameIssue, InvoiceFilenameIssue) = default;

 private:
  Variant variant_;
};

// The invoice number from the file name the portal suggests ("Rechnung_12345-6.pdf"), read
// strictly: a header the rules do not fully understand is never guessed at.
std::expected<std::string, InvoiceFilenameIssue> invoice_number_from_headers(
    const web::http::HeaderFields& headers);

}  // namespace tavrell_downloader::vendor::invoices
