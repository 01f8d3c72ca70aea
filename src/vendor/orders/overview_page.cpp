#include "vendor/orders/overview_page.hpp"

#include <algorithm>

#include "error/try.hpp"
#include "vendor/constant_selector.hpp"
#include "vendor/orders/normalized_text.hpp"
#include "vendor/orders/order_row.hpp"
#include "vendor/orders/same_origin.hpp"
#include "vendor/page_state.hpp"
#include "web/html/select.hpp"

namespace tavrell_downloader::vendor::orders {
namespace {

namespace html = web::html;

constexpr std::string_view overview_heading_text = "Meine Bestellungen";
constexpr std::string_view empty_result_heading = "ERGEBNISSE (0)";
constexpr std::string_view empty_result_text =
    "Keine Ergebnisse gefunden! Bitte verwenden sie eine andere Auftragsnummer.";

struct OverviewSelectors {
  html::Selector container = constant_selector(".tracking-order-container");
  html::Selector heading = constant_selector(".tracking-order-container h1");
  html::Selector search_form = constant_selector(
      ".tracking-order-container form#orderSearchForm[method='post' i]"
      "[action='/konto_tracking.htm']");
  html::Selector filter = constant_selector(".tracking-order-container .order-filter");
  html::Selector row = constant_selector(".tracking-order-body");
  html::Selector pagination_link = constant_selector(".tracking-order-pagination .pagination a[href]");
  html::Selector next_arrow = constant_selector("i.fa-chevron-right");
  html::Selector disabled_link = constant_selector(".disable-paginate");
  html::Selector enabled_next_arrow = constant_selector(
      ".tracking-order-pagination .pagination a[href]:not(.disable-paginate) i.fa-chevron-right");
  html::Selector empty_result_block =
      constant_selector(".tracking-order-container > .row > .col-12 > .order-filter ~ .mt-20");
};

const OverviewSelectors& selectors() {
  static const OverviewSelectors compiled;
  return compiled;
}

bool is_order_overview(const html::Document& page) {
  const auto headings = html::select_all(page, selectors().heading);
  return html::select_first(page, selectors().container) &&
         std::ranges::any_of(headings, [](html::Element heading) {
           return normalized_text(heading) == overview_heading_text;
         }) &&
         html::select_first(page, selectors().search_form) &&
         html::select_first(page, selectors().filter);
}

std::expected<std::vector<Order>, VendorError> parse_rows(const html::Document& page,
                                                          const web::url::Url& base_url) {
  std::vector<Order> orders;
  for (const auto row : html::select_all(page, selectors().row)) {
    TRY_ASSIGN(auto order, parse_order(row, base_url));
    orders.push_back(std::move(order));
  }
  return orders;
}

bool is_next_page_link(html::Element link) {
  return !html::matches(link, selectors().disabled_link) &&
         html::select_first(link, selectors().next_arrow).has_value() &&
         link.attribute("href") != "#";
}

// Top and bottom pagination may both offer the next page; they must agree.
std::expected<std::optional<web::url::Url>, VendorError> next_page(const html::Document& page,
                                                              const web::url::Url& page_url,
                                                              const web::url::Url& base_url) {
  std::optional<web::url::Url> next;
  for (const auto link : html::select_all(page, selectors().pagination_link)) {
    if (!is_next_page_link(link)) continue;
    auto url = web::url::Url::parse(*link.attribute("href"), &page_url);
    if (!url) return std::unexpected(VendorError::unsafe_order_link());
    if (!is_same_origin_url(*url, base_url) || url->pathname() != overview_path ||
        url->fragment()) {
      return std::unexpected(VendorError::unsafe_order_link());
    }
    if (next && next->href() != url->href()) {
      return std::unexpected(VendorError::unexpected_response());
    }
    next = std::move(*url);
  }
  return next;
}

bool has_child_with_text(html::Element parent, std::string_view tag, std::string_view text) {
  return std::ranges::any_of(parent.children(), [&](html::Element child) {
    return child.tag_name() == tag && normalized_text(child) == text;
  });
}

}  // namespace

bool is_verified_empty_order_result(const html::Document& document) {
  if (html::select_first(document, selectors().enabled_next_arrow)) return false;
  return std::ranges::any_of(
      html::select_all(document, selectors().empty_result_block), [](html::Element block) {
        return has_child_with_text(block, "h1", empty_result_heading) &&
               has_child_with_text(block, "p", empty_result_text);
      });
}

std::expected<OrderPage, VendorError> parse_order_page(std::string_view html_text,
                                                       const web::url::Url& page_url,
                                                       const web::url::Url& base_url) {
  const auto page = html::Document::parse(html_text);
  if (page_state(page) != PageState::SignedIn || !is_order_overview(page)) {
    return std::unexpected(VendorError::unexpected_response());
  }
  TRY_ASSIGN(auto orders, parse_rows(page, base_url));
  TRY_ASSIGN(auto next, next_page(page, page_url, base_url));
  if (orders.empty() && (next || !is_verified_empty_order_result(page))) {
    return std::unexpected(VendorError::unexpected_response());
  }
  return OrderPage{std::move(orders), std::move(next)};
}

}  // namespace tavrell_downloader::vendor::orders
