#pragma once

#include <expected>
#include <string_view>
#include <vector>

#include "calendar/date.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/orders/order.hpp"

#include "vendor/vendor_error.hpp"
#include "web/url.hpp"

namespace tavrell_downloader::vendor::invoices {

// The final invoices offered on one order detail page, in page order. Preliminary invoices
// are recognised but not returned; a page offering neither kind is refused.
std::expected<std::vector<Invoice>, VendorError> parse_invoice_page(std::string_view html,
                                                                    const web::Url& base_url,
                                                                    calendar::Date order_date);

}  // namespace tavrell_downloader::vendor::invoices
