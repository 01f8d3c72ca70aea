#include "vendor/portal_origin.hpp"

namespace tavrell_downloader::vendor {

bool is_portal_origin(const web::url::Url& url, const web::url::Url& base_url) {
  return url.scheme() == base_url.scheme() && url.origin() == base_url.origin();
}

}  // namespace tavrell_downloader::vendor
