#pragma once

#include <string>

#include "vendor/invoices/invoice_filename.hpp"

namespace tavrell_downloader::downloads {

// An invoice saved under the name built from its id, because no usable invoice number came
// with the file. Not a failure: the user is told which name was used and why.
struct InvoiceNamingWarning {
  std::string fallback_filename;
  vendor::invoices::InvoiceFilenameIssue issue;

  // "Used fallback filename {fallback_filename} because {issue}."
  std::string message() const;

  friend bool operator==(const InvoiceNamingWarning&, const InvoiceNamingWarning&) = default;
};

}  // namespace tavrell_downloader::downloads
