#pragma once

#include <optional>
#include <string>

#include "calendar/date.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::orders {

// One row of the order overview. Texts are as the page shows them, whitespace normalized.
struct Order {
  std::string order_number;
  std::string job_number;
  calendar::Date date;
  std::optional<std::string> reference;
  std::string status;
  web::url::Url detail_url;  // on the portal's origin, path "/konto_tracking_detail.htm"

  friend bool operator==(const Order&, const Order&) = default;
};

}  // namespace tavrell_downloader::vendor::orders
