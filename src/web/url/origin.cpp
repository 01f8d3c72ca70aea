#include "web/url/origin.hpp"

#include <utility>

#include "web/url/scheme.hpp"

namespace tavrell_downloader::web::url {

Origin Origin::tuple(std::string scheme, std::string host, std::uint16_t port) {
  Origin origin;
  origin.opaque_ = false;
  origin.scheme_ = std::move(scheme);
  origin.host_ = std::move(host);
  origin.port_ = port;
  return origin;
}

std::string Origin::serialize() const {
  if (opaque_) return "null";
  std::string out = scheme_ + "://" + host_;
  if (default_port(scheme_) != port_) out += ':' + std::to_string(port_);
  return out;
}

}  // namespace tavrell_downloader::web::url
