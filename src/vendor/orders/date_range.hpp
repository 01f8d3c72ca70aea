#pragma once

#include "calendar/date.hpp"

namespace tavrell_downloader::vendor::orders {

// The order dates to list, both ends included.
struct DateRange {
  calendar::Date start;
  calendar::Date end;

  constexpr bool contains(calendar::Date date) const { return start <= date && date <= end; }

  friend bool operator==(const DateRange&, const DateRange&) = default;
};

}  // namespace tavrell_downloader::vendor::orders
