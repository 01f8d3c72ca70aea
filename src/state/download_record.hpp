#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calendar/date.hpp"

namespace tavrell_downloader::state {

// One published invoice.
struct DownloadRecord {
  calendar::Date order_date;
  // Below the invoice folder: the year folder and the file name.
  std::filesystem::path relative_path;

  friend bool operator==(const DownloadRecord&, const DownloadRecord&) = default;
};

// What one order's detail page offered when it was last read.
struct OrderInvoiceRecord {
  calendar::Date order_date;
  std::string status;
  std::vector<std::string> invoice_ids;  // in page order

  friend bool operator==(const OrderInvoiceRecord&, const OrderInvoiceRecord&) = default;
};

}  // namespace tavrell_downloader::state
