#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::http {

// A proxy server, read from a proxy variable's value the way curl reads it: "host:port"
// without a scheme is an HTTP proxy, a missing port is 443 for an https:// proxy and 1080
// for every other kind, and "user:password@" in front of the host is passed on.
class Proxy {
 public:
  // Nothing when the scheme is not one the HTTP library speaks or the rest is not a host
  // with an optional port.
  static std::optional<Proxy> parse(std::string_view value);

  std::string_view scheme() const { return scheme_; }
  std::string_view host() const { return host_; }
  std::uint16_t port() const { return port_; }

  // What the HTTP library gets: scheme and port always written out, the user information
  // (if any) as it was given. Holds the password: never log or show it.
  std::string address_with_credentials() const;

  // "scheme://host:port", the only form of a proxy that may be logged.
  std::string description() const;

 private:
  std::string scheme_;
  std::string user_information_;
  std::string host_;
  std::uint16_t port_ = 0;
};

}  // namespace tavrell_downloader::web::http
