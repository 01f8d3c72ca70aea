#pragma once

#include "web/http/proxy.hpp"
#include "web/url/url.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::http {

// The proxy decision for one server, and the variable that made it.
struct ProxyChoice {
  // Nothing: connect directly.
  std::optional<Proxy> proxy;
  // "https_proxy", "no_proxy", …; empty when no variable is set at all.
  std::string variable;
};

// A variable whose value cannot be used as a proxy; the value is not kept, since it may
// hold a password.
struct UnusableProxySetting {
  std::string variable;
};

// Reads one environment variable: nothing when it is not set ("" when set but empty).
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
std::optional<std::string> process_environment(std::string_view name);

// Decides how to reach `target` from the conventional proxy variables, as curl and most
// command-line tools read them: no_proxy (else NO_PROXY) exempts hosts first; then the
// scheme's variable — https_proxy (else HTTPS_PROXY), or for http only the lower-case
// http_proxy, since a web server can set HTTP_PROXY through a request's Proxy header —
// and failing that all_proxy (else ALL_PROXY). A variable that is set but empty means
// "no proxy" and ends the search.
std::expected<ProxyChoice, UnusableProxySetting> choose_proxy(const url::Url& target,
                                                              const EnvironmentLookup& environment);

}  // namespace tavrell_downloader::web::http
