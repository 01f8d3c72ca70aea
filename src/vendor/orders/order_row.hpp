#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "vendor/orders/order.hpp"
#include "vendor/vendor_error.hpp"
#include "web/html/document.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::orders {

// The first non-empty value labelled `label` in an order row.
std::optional<std::string> optional_field(web::html::Element row, std::string_view label);

// One order from one row of the overview; the first missing or invalid field fails it.
std::expected<Order, VendorError> parse_order(web::html::Element row, const web::url::Url& base_url);

}  // namespace tavrell_downloader::vendor::orders
