#include "vendor/invoices/invoice_response.hpp"

#include <algorithm>

#include "vendor/invoices/invoice_url.hpp"
#include "web/ascii.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

constexpr std::string_view pdf_media_type = "application/pdf";
constexpr std::uint16_t status_ok = 200;

bool is_header_text(std::string_view value) {
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c <= 0x7E); });
}

bool is_pdf_media_type(std::string_view content_type) {
  auto essence = content_type.substr(0, content_type.find(';'));
  constexpr std::string_view whitespace = " \t";
  const auto first = essence.find_first_not_of(whitespace);
  if (first == std::string_view::npos) return false;
  essence = essence.substr(first, essence.find_last_not_of(whitespace) - first + 1);
  return web::ascii_equal_ignoring_case(essence, pdf_media_type);
}

}  // namespace

std::expected<void, VendorError> accept_invoice_response(const web::http::Response& response,
                                                         const Invoice& invoice,
                                                         const web::url::Url& base_url) {
  if (!is_safe_invoice_download_url(response.url(), invoice.id, base_url)) {
    return std::unexpected(VendorError::unsafe_invoice_link());
  }
  if (response.status() != status_ok) {
    return std::unexpected(VendorError::http_status(response.status()));
  }
  const auto content_type = response.headers().first("Content-Type");
  if (!content_type || !is_header_text(*content_type) || !is_pdf_media_type(*content_type)) {
    return std::unexpected(VendorError::unexpected_invoice_content_type());
  }
  return {};
}

}  // namespace tavrell_downloader::vendor::invoices
