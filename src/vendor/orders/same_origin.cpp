#include "vendor/orders/same_origin.hpp"

#include "vendor/portal_origin.hpp"

namespace tavrell_downloader::vendor::orders {

bool is_same_origin_url(const web::url::Url& url, const web::url::Url& base_url) {
  return is_portal_origin(url, base_url) && url.username().empty() && url.password().empty();
}

}  // namespace tavrell_downloader::vendor::orders
