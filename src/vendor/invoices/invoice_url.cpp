#include "vendor/invoices/invoice_url.hpp"

#include <array>

#include "error/try.hpp"
#include "vendor/invoices/invoice_action.hpp"
#include "vendor/orders/same_origin.hpp"
#include "web/url/form_urlencoded.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

bool is_on_portal_path(const web::url::Url& url, std::string_view path, const web::url::Url& base_url) {
  return orders::is_same_origin_url(url, base_url) && url.pathname() == path && !url.fragment();
}

}  // namespace

std::expected<web::url::Url, VendorError> invoice_url(const web::url::Url& base_url,
                                                 std::string_view invoice_id) {
  if (!is_valid_invoice_id(invoice_id)) {
    return std::unexpected(VendorError::malformed_invoice_action());
  }
  auto url = web::url::Url::parse(invoice_download_path, &base_url);
  if (!url) return std::unexpected(VendorError::malformed_invoice_action());
  const std::array fields{web::url::FormField{std::string(invoice_id_parameter), std::string(invoice_id)}};
  url->set_query(web::url::serialize_form_urlencoded(fields));
  url->set_fragment(std::nullopt);
  return *url;
}

std::expected<Invoice, VendorError> invoice_from_id(const web::url::Url& base_url,
                                                    std::string_view invoice_id,
                                                    calendar::Date order_date) {
  TRY_ASSIGN(auto url, invoice_url(base_url, invoice_id));
  return Invoice{std::string(invoice_id), std::move(url), order_date};
}

bool is_safe_detail_url(const web::url::Url& url, const web::url::Url& base_url) {
  return is_on_portal_path(url, detail_page_path, base_url);
}

bool is_safe_invoice_download_url(const web::url::Url& url, std::string_view invoice_id,
                                  const web::url::Url& base_url) {
  if (!is_on_portal_path(url, invoice_download_path, base_url)) return false;
  const auto fields = web::url::parse_form_urlencoded(url.query().value_or(""));
  return fields.size() == 1 && fields.front().first == invoice_id_parameter &&
         fields.front().second == invoice_id;
}

bool is_safe_invoice_url(const Invoice& invoice, const web::url::Url& base_url) {
  return invoice_url(base_url, invoice.id).has_value() &&
         is_safe_invoice_download_url(invoice.url, invoice.id, base_url);
}

}  // namespace tavrell_downloader::vendor::invoices
