#include "vendor/invoices/order_discovery_error.hpp"

#include <algorithm>
#include <array>

#include "text/utf8.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "web/url/form_urlencoded.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

constexpr std::size_t diagnostic_order_number_length = 80;
constexpr std::string_view order_id_parameter = "nId";

}  // namespace

std::string diagnostic_order_number(std::string_view order_number) {
  return text::safe_display_text(order_number, diagnostic_order_number_length);
}

web::url::Url diagnostic_detail_url(const orders::Order& order, const web::url::Url& base_url) {
  // Built from the origin, so that user name and password of any kind never come along.
  auto url = web::url::Url::parse(base_url.origin().serialize() + std::string(detail_page_path));
  const auto fields = web::url::parse_form_urlencoded(order.detail_url.query().value_or(""));
  const auto order_id = std::find_if(fields.begin(), fields.end(), [](const web::url::FormField& field) {
    return field.first == order_id_parameter;
  });
  if (order_id != fields.end()) {
    const std::array kept{*order_id};
    url->set_query(web::url::serialize_form_urlencoded(kept));
  }
  return *url;
}

VendorError order_discovery_error(const orders::Order& order, const web::url::Url& base_url,
                                  VendorError source) {
  return VendorError::order_invoice_discovery(diagnostic_order_number(order.order_number),
                                              diagnostic_detail_url(order, base_url),
                                              std::move(source));
}

}  // namespace tavrell_downloader::vendor::invoices
