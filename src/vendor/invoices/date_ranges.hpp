#pragma once

#include <cstdint>
#include <expected>

#include "calendar/date.hpp"
#include "vendor/orders/date_range.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::vendor::invoices {

// From January 1 of this year to today; early in the year (January to March) the previous
// year is included too, so that last year's late invoices are still found.
std::expected<orders::DateRange, VendorError> recent_date_range(calendar::Date today);

// January 1 to December 31 of a year after year 0.
std::expected<orders::DateRange, VendorError> year_date_range(std::int32_t year);

}  // namespace tavrell_downloader::vendor::invoices
