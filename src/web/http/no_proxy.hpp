#pragma once

#include <string_view>

namespace tavrell_downloader::web::http {

// Whether a no_proxy list exempts `host` (a URL's serialized host: a lower-case domain, a
// dotted IPv4 address or a bracketed IPv6 address) from the proxy, read the way curl reads
// the list:
// - entries are separated by commas or blanks; "*" as the whole list exempts every host;
// - a name matches itself and every host below it ("example.com" and ".example.com" both
//   match "www.example.com", neither matches "notexample.com"), ignoring case and one
//   trailing dot;
// - an IP address matches only an IP host, by address, optionally with "/bits" of a
//   network prefix;
// - an entry with a port ("example.com:8443") matches no host at all, as in curl.
bool no_proxy_exempts(std::string_view no_proxy, std::string_view host);

}  // namespace tavrell_downloader::web::http
