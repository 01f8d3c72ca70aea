#pragma once

#include "web/url/url.hpp"

// The portal address the product is built for: the page readers check links against it.
inline const tavrell_downloader::web::url::Url& portal_base_url() {
  static const auto url = *tavrell_downloader::web::url::Url::parse(TAVRELL_PORTAL_BASE_URL);
  return url;
}
