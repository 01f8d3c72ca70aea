#include "vendor/orders/order_row.hpp"

#include "error/try.hpp"
#include "vendor/constant_selector.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/orders/normalized_text.hpp"
#include "vendor/orders/same_origin.hpp"
#include "web/html/select.hpp"

namespace tavrell_downloader::vendor::orders {
namespace {

namespace html = web::html;

constexpr std::string_view order_number_label = "Bestell-Nr.";
constexpr std::string_view job_number_label = "Auftrags-Nr.";
constexpr std::string_view date_label = "Eingangsdatum";
constexpr std::string_view reference_label = "Referenz";
constexpr std::string_view status_label = "Auftragsstatus";

struct RowSelectors {
  html::Selector label_value_pair = constant_selector(".order-label-value-container .clearfix");
  html::Selector label = constant_selector(".order-label");
  html::Selector value = constant_selector(".order-value");
  html::Selector status_column = constant_selector(".tracking-order-items .col-4");
  html::Selector detail_link =
      constant_selector(".order-action-links a[title='Auftragsdetails ansehen'][href]");
};

const RowSelectors& selectors() {
  static const RowSelectors compiled;
  return compiled;
}

std::expected<std::string, VendorError> required_field(html::Element row, std::string_view label,
                                                       OrderField field) {
  auto value = optional_field(row, label);
  if (!value) return std::unexpected(VendorError::malformed_order(field));
  return std::move(*value);
}

std::expected<calendar::Date, VendorError> order_date(html::Element row) {
  TRY_ASSIGN(const auto text, required_field(row, date_label, OrderField::Date));
  const auto date = calendar::parse_dotted_date(text);
  if (!date) return std::unexpected(VendorError::malformed_order(OrderField::Date));
  return *date;
}

// Only the first column labelled "Auftragsstatus" counts, even when its value is empty and a
// later one has a value: the page is then not what this program understands.
std::expected<std::string, VendorError> order_status(html::Element row) {
  for (const auto column : html::select_all(row, selectors().status_column)) {
    const auto label = html::select_first(column, selectors().label);
    if (!label || normalized_label(*label) != status_label) continue;
    const auto value = html::select_first(column, selectors().value);
    auto status = value ? normalized_text(*value) : std::string();
    if (status.empty()) break;
    return status;
  }
  return std::unexpected(VendorError::malformed_order(OrderField::Status));
}

std::expected<web::url::Url, VendorError> detail_url(html::Element row, const web::url::Url& base_url) {
  const auto link = html::select_first(row, selectors().detail_link);
  if (!link) return std::unexpected(VendorError::malformed_order(OrderField::DetailLink));
  auto url = web::url::Url::parse(link->attribute("href").value_or(""), &base_url);
  if (!url) return std::unexpected(VendorError::malformed_order(OrderField::DetailLink));
  if (!is_same_origin_url(*url, base_url) || url->pathname() != invoices::detail_page_path) {
    return std::unexpected(VendorError::unsafe_order_link());
  }
  return std::move(*url);
}

}  // namespace

std::optional<std::string> optional_field(html::Element row, std::string_view label) {
  for (const auto pair : html::select_all(row, selectors().label_value_pair)) {
    const auto label_element = html::select_first(pair, selectors().label);
    if (!label_element || normalized_label(*label_element) != label) continue;
    const auto value_element = html::select_first(pair, selectors().value);
    if (!value_element) continue;
    auto value = normalized_text(*value_element);
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

std::expected<Order, VendorError> parse_order(html::Element row, const web::url::Url& base_url) {
  TRY_ASSIGN(auto order_number, required_field(row, order_number_label, OrderField::OrderNumber));
  TRY_ASSIGN(auto job_number, required_field(row, job_number_label, OrderField::JobNumber));
  TRY_ASSIGN(const auto date, order_date(row));
  auto reference = optional_field(row, reference_label);
  TRY_ASSIGN(auto status, order_status(row));
  TRY_ASSIGN(auto url, detail_url(row, base_url));
  return Order{std::move(order_number), std::move(job_number), date,
               std::move(reference),    std::move(status),     std::move(url)};
}

}  // namespace tavrell_downloader::vendor::orders
