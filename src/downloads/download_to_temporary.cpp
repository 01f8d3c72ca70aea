#include "downloads/download_to_temporary.hpp"

#include <utility>

#include "crash_test/crash_point.hpp"
#include "downloads/pdf_signature.hpp"
#include "error/try.hpp"
#include "vendor/invoices/invoice_response.hpp"
#include "vendor/invoices/invoice_url.hpp"

namespace tavrell_downloader::downloads {
namespace {

namespace invoices = vendor::invoices;

std::expected<web::http::Response, DownloadError> request_invoice(const vendor::VendorClient& client,
                                                                  const invoices::Invoice& invoice) {
  if (!invoices::is_safe_invoice_url(invoice, client.base_url())) {
    return std::unexpected(vendor::VendorError::unsafe_invoice_link());
  }
  TRY_ASSIGN(auto response, client.send_request(web::http::Request{.url = invoice.url}));
  TRY(invoices::accept_invoice_response(response, invoice, client.base_url()));
  return response;
}

// Each chunk is checked and then written as it arrives, so memory stays the same whatever
// the size of the invoice.
std::expected<void, DownloadError> stream_body(web::http::Response& response, platform::TemporaryFile& file) {
  PdfPrefix prefix;
  bool first_written = false;
  while (true) {
    auto chunk = response.next_chunk();
    if (!chunk) return std::unexpected(vendor::to_vendor_error(chunk.error()));
    if (!*chunk) break;
    if ((*chunk)->empty()) continue;
    TRY(validate_pdf_header(prefix, **chunk));
    if (auto written = file.write_all(**chunk); !written) {
      return std::unexpected(DownloadError{DownloadError::Kind::WriteTemporaryFile, written.error()});
    }
    if (!std::exchange(first_written, true)) crash_test::pass_crash_point(crash_test::CrashPoint::AfterFirstInvoiceChunk);
  }
  return ensure_pdf_header_complete(prefix);
}

}  // namespace

std::expected<DownloadedInvoice, DownloadError> download_to_temporary(const vendor::VendorClient& client,
                                                                      const invoices::Invoice& invoice,
                                                                      const std::filesystem::path& directory) {
  TRY_ASSIGN(auto response, request_invoice(client, invoice));
  auto invoice_number = invoices::invoice_number_from_headers(response.headers());
  crash_test::pass_crash_point(crash_test::CrashPoint::BeforeInvoiceTemporaryFile);
  auto file = platform::TemporaryFile::create_in(directory);
  if (!file) return std::unexpected(DownloadError{DownloadError::Kind::CreateTemporaryFile, file.error()});
  TRY(stream_body(response, *file));
  return DownloadedInvoice{std::move(*file), std::move(invoice_number)};
}

}  // namespace tavrell_downloader::downloads
