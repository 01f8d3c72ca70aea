#pragma once

#include <optional>
#include <string>

namespace tavrell_downloader::platform {

// The proxy a user set for the whole system, for programs that read no proxy variables:
// on Windows the "Use a proxy server" settings (Internet Options, Settings > Proxy), which
// is where a company network's administrator puts them.
struct SystemProxySettings {
  // Servers, "host:port" for every scheme or "https=host:port;http=…" per scheme.
  std::string servers;
  // Hosts that go direct: wildcard patterns and "<local>", separated by ';'.
  std::string bypass;
};

// Nothing when no proxy server is set (or the system has no such settings: on POSIX
// systems the variables are the settings). Automatic configuration scripts are not run.
std::optional<SystemProxySettings> system_proxy_settings();

}  // namespace tavrell_downloader::platform
