#pragma once

#include "web/url/url.hpp"

namespace tavrell_downloader::vendor {

// True when `url` addresses the portal's own origin (scheme, host, effective port) with the
// portal's own scheme. The scheme is compared as well as the origin: a "blob:" URL takes the
// origin of the URL inside it, yet it is no address on the portal. Every address the client
// requests passes this check, whether it came from a page or from a redirect.
bool is_portal_origin(const web::url::Url& url, const web::url::Url& base_url);

}  // namespace tavrell_downloader::vendor
