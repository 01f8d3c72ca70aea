#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "downloads/download_error.hpp"
#include "platform/temporary_file.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/invoices/invoice_filename.hpp"
#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::downloads {

// A complete invoice body in a temporary file, and what its response said about the
// invoice number (the number, or why none could be read).
struct DownloadedInvoice {
  platform::TemporaryFile file;
  std::expected<std::string, vendor::invoices::InvoiceFilenameIssue> invoice_number;
};

// Fetches the invoice into a new temporary file in `directory`. The response head is judged
// before any file exists (address after redirects, status 200, PDF media type); the body
// then goes chunk by chunk straight into the file, and only a body that starts with the PDF
// signature is accepted. On failure no file is left behind.
std::expected<DownloadedInvoice, DownloadError> download_to_temporary(const vendor::VendorClient& client,
                                                                      const vendor::invoices::Invoice& invoice,
                                                                      const std::filesystem::path& directory);

}  // namespace tavrell_downloader::downloads
