#include "vendor/portal_origin.hpp"

namespace tavrell_downloader::vendor {

bool is_portal_origin(const web::Url& url, const web::Url& base_url) {
  return url.scheme() == base_url.scheme() && url.origin() == base_url.origin();
}

}  // namespace tavrell_downloader::vendor
