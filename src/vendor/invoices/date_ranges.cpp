#include "vendor/invoices/date_ranges.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

using namespace std::chrono;

bool is_representable(std::int32_t year_number) {
  return year_number >= static_cast<int>(year::min()) &&
         year_number <= static_cast<int>(year::max());
}

std::expected<calendar::Date, VendorError> first_day_of(std::int32_t year_number) {
  if (!is_representable(year_number)) return std::unexpected(VendorError::invalid_year(year_number));
  return calendar::Date{year{year_number}, January, day{1}};
}

}  // namespace

std::expected<orders::DateRange, VendorError> recent_date_range(calendar::Date today) {
  std::int32_t first_year = static_cast<int>(today.year());
  if (today.month() <= March) --first_year;
  const auto start = first_day_of(first_year);
  if (!start) return std::unexpected(start.error());
  return orders::DateRange{*start, today};
}

std::expected<orders::DateRange, VendorError> year_date_range(std::int32_t year_number) {
  if (year_number <= 0) return std::unexpected(VendorError::invalid_year(year_number));
  const auto start = first_day_of(year_number);
  if (!start) return std::unexpected(start.error());
  return orders::DateRange{*start, calendar::Date{year{year_number}, December, day{31}}};
}

}  // namespace tavrell_downloader::vendor::invoices
