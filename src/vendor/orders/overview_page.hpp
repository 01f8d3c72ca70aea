#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "vendor/orders/order.hpp"
#include "vendor/vendor_error.hpp"
#include "web/html/document.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::orders {

inline constexpr std::string_view overview_path = "/konto_tracking.htm";

struct OrderPage {
  std::vector<Order> orders;      // in page order
  std::optional<web::url::Url> next;   // the next overview page, checked to be on the portal
};

// One overview page: signed in, really the overview, every row an order, at most one next
// page. `page_url` is where the page came from (relative links resolve against it);
// `base_url` is the portal (links must stay on its origin).
std::expected<OrderPage, VendorError> parse_order_page(std::string_view html,
                                                       const web::url::Url& page_url,
                                                       const web::url::Url& base_url);

// The portal's explicit "no results" page, as opposed to a page that merely shows no rows.
bool is_verified_empty_order_result(const web::html::Document& document);

}  // namespace tavrell_downloader::vendor::orders
