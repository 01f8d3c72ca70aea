#include "vendor/orders/same_origin.hpp"

namespace tavrell_downloader::vendor::orders {

bool is_same_origin_url(const web::Url& url, const web::Url& base_url) {
  return url.username().empty() && url.password().empty() && url.origin() == base_url.origin();
}

}  // namespace tavrell_downloader::vendor::orders
