#pragma once

#include <string>
#include <string_view>

#include "vendor/orders/order.hpp"
#include "vendor/vendor_error.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::invoices {

// An order number fit for messages and logs: control characters replaced, at most 80
// characters and "…".
std::string diagnostic_order_number(std::string_view order_number);

// The detail page address as messages may show it: the portal's detail path with nothing of
// the order's own link but its "nId" parameter, so that no query text chosen by the portal
// reaches the user or the log.
web::url::Url diagnostic_detail_url(const orders::Order& order, const web::url::Url& base_url);

// Wraps a failure of one order's detail page with the order it belongs to.
VendorError order_discovery_error(const orders::Order& order, const web::url::Url& base_url,
                                  VendorError source);

}  // namespace tavrell_downloader::vendor::invoices
