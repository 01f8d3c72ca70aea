#pragma once

#include <expected>
#include <vector>

#include "vendor/orders/date_range.hpp"
#include "vendor/orders/order.hpp"
#include "vendor/vendor_client.hpp"
#include "vendor/vendor_error.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::orders {

// The orders dated within `range`, newest first, read page by page from the overview until
// a page reaches past the range's start. Any failure ends the listing without a result.
std::expected<std::vector<Order>, VendorError> list_orders(const VendorClient& client,
                                                           const DateRange& range);

// Asks for 50 orders per page: every "limit" part of the query is dropped and limit=50
// appended; the other parts are kept exactly as they were written.
void set_orders_per_page(web::url::Url& url);

}  // namespace tavrell_downloader::vendor::orders
