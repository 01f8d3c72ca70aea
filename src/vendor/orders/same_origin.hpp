#pragma once

#include "web/url/url.hpp"

namespace tavrell_downloader::vendor::orders {

// True when `url` is on the portal's own origin (scheme, host, effective port) and carries
// no user name or password: every link taken from a page must pass this before it is
// requested, so that nothing of the session is ever sent elsewhere.
bool is_same_origin_url(const web::url::Url& url, const web::url::Url& base_url);

}  // namespace tavrell_downloader::vendor::orders
