#include "platform/system_proxy.hpp"

#include <windows.h>
#include <winhttp.h>

#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

// The settings WinHTTP hands over, their strings freed the way it asks.
struct ProxyConfig {
  ProxyConfig() = default;
  ProxyConfig(const ProxyConfig&) = delete;
  ProxyConfig& operator=(const ProxyConfig&) = delete;
  ~ProxyConfig() {
    for (LPWSTR text : {value.lpszAutoConfigUrl, value.lpszProxy, value.lpszProxyBypass}) {
      if (text != nullptr) ::GlobalFree(text);
    }
  }

  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG value{};
};

std::string utf8_or_empty(LPCWSTR text) {
  if (text == nullptr) return {};
  return windows::to_utf8(text).value_or(std::string{});
}

}  // namespace

std::optional<SystemProxySettings> system_proxy_settings() {
  ProxyConfig config;
  if (!::WinHttpGetIEProxyConfigForCurrentUser(&config.value)) return std::nullopt;
  SystemProxySettings settings{utf8_or_empty(config.value.lpszProxy), utf8_or_empty(config.value.lpszProxyBypass)};
  if (settings.servers.empty()) return std::nullopt;
  return settings;
}

}  // namespace tavrell_downloader::platform
