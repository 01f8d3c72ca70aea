#include "vendor/orders/same_origin.hpp"

namespace tavrell_downloader::vendor::orders {

bool is_same_origin_url(const web::url::Url& url, const web::url::Url& base_url) {
  // The scheme is compared as well: a "blob:" URL takes the origin of the URL inside it, yet
  // it is not an address on the portal.
  return url.scheme() == base_url.scheme() && url.username().empty() && url.password().empty() &&
         url.origin() == base_url.origin();
}

}  // namespace tavrell_downloader::vendor::orders
