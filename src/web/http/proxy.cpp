#include "web/http/proxy.hpp"

#include "web/ascii.hpp"
#include "web/url/host.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace tavrell_downloader::web::http {
namespace {

// The kinds of proxy the HTTP library speaks; "socks5h" lets the proxy resolve the name.
constexpr std::array supported_schemes{"http", "https", "socks4", "socks4a", "socks5", "socks5h"};

std::optional<std::uint16_t> parse_port(std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, is_ascii_digit)) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value == 0 || value > 65535) {
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::string lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), ascii_lower);
  return result;
}

}  // namespace

std::optional<Proxy> Proxy::parse(std::string_view value) {
  Proxy proxy;
  std::string_view rest = value;
  if (const auto separator = value.find("://"); separator != std::string_view::npos) {
    proxy.scheme_ = lower(value.substr(0, separator));
    rest = value.substr(separator + 3);
  } else {
    proxy.scheme_ = "http";
  }
  if (std::ranges::find(supported_schemes, proxy.scheme_) == supported_schemes.end()) return std::nullopt;

  // A path after the address means nothing to a proxy and is dropped, as curl does.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
    proxy.user_information_ = std::string(rest.substr(0, at));
    rest = rest.substr(at + 1);
  }
  // The port follows the last colon, unless that colon is inside an IPv6 address's brackets.
  std::string_view host_text = rest;
  std::optional<std::string_view> port_text;
  if (const auto colon = rest.rfind(':');
      colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
    host_text = rest.substr(0, colon);
    port_text = rest.substr(colon + 1);
  }
  if (host_text.empty()) return std::nullopt;
  auto host = url::parse_host(host_text, false);
  if (!host) return std::nullopt;
  proxy.host_ = std::move(*host);

  if (port_text) {
    const auto port = parse_port(*port_text);
    if (!port) return std::nullopt;
    proxy.port_ = *port;
  } else {
    proxy.port_ = proxy.scheme_ == "https" ? 443 : 1080;
  }
  return proxy;
}

std::string Proxy::address_with_credentials() const {
  const std::string credentials = user_information_.empty() ? "" : user_information_ + "@";
  return scheme_ + "://" + credentials + host_ + ":" + std::to_string(port_);
}

std::string Proxy::description() const {
  return scheme_ + "://" + host_ + ":" + std::to_string(port_);
}

}  // namespace tavrell_downloader::web::http
