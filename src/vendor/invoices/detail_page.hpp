#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "calendar/date.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/orders/order.hpp"
#include "vendor/vendor_client.hpp"

#include "vendor/vendor_error.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::invoices {

// The final invoices offered on one order detail page, in page order. Preliminary invoices
// are recognised but not returned; a page offering neither kind is refused.
std::expected<std::vector<Invoice>, VendorError> parse_invoice_page(std::string_view html,
                                                                    const web::url::Url& base_url,
                                                                    calendar::Date order_date);

// Reads the order's detail page. Failures are wrapped with the order they belong to, except
// an unsafe detail link, which is refused before any request.
std::expected<std::vector<Invoice>, VendorError> discover_order_invoices(
    const VendorClient& client, const orders::Order& order);

}  // namespace tavrell_downloader::vendor::invoices
