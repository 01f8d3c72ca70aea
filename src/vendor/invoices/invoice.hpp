#pragma once

#include <string>

#include "calendar/date.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::invoices {

// One invoice offered on an order's detail page, or rebuilt from a remembered id.
struct Invoice {
  std::string id;            // as the portal wrote it; shown only through safe display forms
  web::url::Url url;              // the download address built from the id
  calendar::Date order_date; // the date of the order that offered it

  friend bool operator==(const Invoice&, const Invoice&) = default;
};

}  // namespace tavrell_downloader::vendor::invoices
