#include "platform/system_proxy.hpp"

#include <windows.h>
#include <winhttp.h>

#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

// The strings WinHTTP hands over, freed the way it asks.
class ProxyConfig {
 public:
  ProxyConfig() = default;
  ProxyConfig(const ProxyConfig&) = delete;
  ProxyConfig& operator=(const ProxyConfig&) = delete;
  ~ProxyConfig() {
    for (LPWSTR text : {config_.lpszAutoConfigUrl, config_.lpszProxy, config_.lpszProxyBypass}) {
      if (text != nullptr) ::GlobalFree(text);
    }
  }

  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* get() { return &config_; }
  const WINHTTP_CURRENT_USER_IE_PROXY_CONFIG& operator*() const { return config_; }

 private:
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config_{};
};

std::string utf8_or_empty(LPCWSTR text) {
  if (text == nullptr) return {};
  return windows::to_utf8(text).value_or(std::string{});
}

}  // namespace

std::optional<SystemProxySettings> system_proxy_settings() {
  ProxyConfig config;
  if (!::WinHttpGetIEProxyConfigForCurrentUser(config.get())) return std::nullopt;
  SystemProxySettings settings{utf8_or_empty((*config).lpszProxy), utf8_or_empty((*config).lpszProxyBypass)};
  if (settings.servers.empty()) return std::nullopt;
  return settings;
}

}  // namespace tavrell_downloader::platform
