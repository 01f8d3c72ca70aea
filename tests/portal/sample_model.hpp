#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "portal/model.hpp"

namespace tavrell_downloader::test_portal {

// The demo account's login details.
inline constexpr const char* sample_customer_number = "100200";
inline constexpr const char* sample_email = "demo@example.com";
inline constexpr const char* sample_password = "demo-passwort";

struct SampleOptions {
  std::chrono::year_month_day today;  // the newest order date; orders reach back three years before
  int years = 4;                      // today's year and the years before it
  int orders_per_year = 20;
  std::uint64_t invoice_size = 0;     // bytes per PDF; 0: the natural size
};

// One account with orders spread over the years, newest on `today`: most with a final invoice,
// some with a final and a preliminary one, some with only a preliminary one, the newest few
// without any invoice yet, every third with a reference.
Model sample_model(const SampleOptions& options);

// The sample customer number with `password`, and three orders with a final invoice each:
// one of `today` (invoice 26002-2), one of 2 January of its year (26001-1) and one of
// 3 June 2024 (24003-3). Enough for the program's main paths, small enough to check whole.
Model three_order_model(std::chrono::year_month_day today, const std::string& password);

}  // namespace tavrell_downloader::test_portal
