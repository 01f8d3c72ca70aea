#include "web/http/proxy_choice.hpp"

#include "web/http/no_proxy.hpp"

#include <cstdlib>
#include <vector>

namespace tavrell_downloader::web::http {
namespace {

struct Setting {
  std::string variable;
  std::string value;
};

// The first of `names` that is set, in that order.
std::optional<Setting> first_set(const EnvironmentLookup& environment, const std::vector<std::string>& names) {
  for (const auto& name : names) {
    if (auto value = environment(name)) return Setting{name, std::move(*value)};
  }
  return std::nullopt;
}

std::string upper(std::string text) {
  for (auto& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::vector<std::string> proxy_variables(std::string_view scheme) {
  const std::string own = std::string(scheme) + "_proxy";
  std::vector<std::string> names{own};
  if (scheme != "http") names.push_back(upper(own));
  names.emplace_back("all_proxy");
  names.emplace_back("ALL_PROXY");
  return names;
}

}  // namespace

std::optional<std::string> process_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::expected<ProxyChoice, UnusableProxySetting> choose_proxy(const url::Url& target,
                                                              const EnvironmentLookup& environment) {
  if (const auto no_proxy = first_set(environment, {"no_proxy", "NO_PROXY"});
      no_proxy && no_proxy_exempts(no_proxy->value, target.host())) {
    return ProxyChoice{std::nullopt, no_proxy->variable};
  }
  const auto setting = first_set(environment, proxy_variables(target.scheme()));
  if (!setting) return ProxyChoice{};
  if (setting->value.empty()) return ProxyChoice{std::nullopt, setting->variable};
  auto proxy = Proxy::parse(setting->value);
  if (!proxy) return std::unexpected(UnusableProxySetting{setting->variable});
  return ProxyChoice{std::move(*proxy), setting->variable};
}

}  // namespace tavrell_downloader::web::http
