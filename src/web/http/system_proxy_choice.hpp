#pragma once

#include "web/http/proxy_choice.hpp"
#include "web/url/url.hpp"

#include <expected>
#include <string_view>

namespace tavrell_downloader::web::http {

// The name the decision carries in ProxyChoice::variable and UnusableProxySetting.
inline constexpr std::string_view system_proxy_source = "system proxy settings";

// Decides how to reach `target` from a system-wide proxy configuration, read as WinHTTP
// reads it. `servers` holds entries separated by ';' or blanks, each "host:port" for every
// scheme or "scheme=host:port" for one; the target's own scheme wins over a general entry,
// and a target whose scheme has no entry goes direct. `bypass` lists hosts that go direct:
// patterns with '*' wildcards, compared without regard to case, and "<local>" for every
// host name without a dot.
std::expected<ProxyChoice, UnusableProxySetting> choose_system_proxy(const url::Url& target,
                                                                     std::string_view servers,
                                                                     std::string_view bypass);

}  // namespace tavrell_downloader::web::http
