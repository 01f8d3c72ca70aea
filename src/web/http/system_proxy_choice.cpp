#include "web/http/system_proxy_choice.hpp"

#include "web/ascii.hpp"
#include "web/http/list_entries.hpp"

#include <optional>
#include <vector>

namespace tavrell_downloader::web::http {
namespace {

std::vector<std::string_view> entries(std::string_view list) {
  return list_entries(list, [](char c) { return c == ';' || is_ascii_whitespace(c); });
}

// The server for `scheme`: its own "scheme=" entry, else the first entry without one.
std::optional<std::string_view> server_for(std::string_view servers, std::string_view scheme) {
  std::optional<std::string_view> general;
  for (const std::string_view entry : entries(servers)) {
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) {
      if (!general) general = entry;
    } else if (ascii_equal_ignoring_case(entry.substr(0, equals), scheme)) {
      return entry.substr(equals + 1);
    }
  }
  return general;
}

// Whether `text` matches `pattern`, where '*' stands for any run of characters. Greedy with
// one remembered star, so a pattern is never matched in more than |pattern|·|text| steps.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0;
  std::size_t t = 0;
  std::optional<std::size_t> star;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && ascii_lower(pattern[p]) == ascii_lower(text[t])) {
      ++p;
      ++t;
    } else if (star) {
      p = *star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool bypassed(std::string_view bypass, std::string_view host) {
  for (std::string_view entry : entries(bypass)) {
    if (entry == "<local>") {
      if (host.find('.') == std::string_view::npos && !host.starts_with('[')) return true;
      continue;
    }
    // Internet Options keeps an entry as typed, scheme prefix included.
    if (const auto scheme_end = entry.find("://"); scheme_end != std::string_view::npos) {
      entry.remove_prefix(scheme_end + 3);
    }
    if (wildcard_matches(entry, host)) return true;
  }
  return false;
}

}  // namespace

std::expected<ProxyChoice, UnusableProxySetting> choose_system_proxy(const url::Url& target,
                                                                     std::string_view servers,
                                                                     std::string_view bypass) {
  const std::string source(system_proxy_source);
  if (bypassed(bypass, target.host())) return ProxyChoice{std::nullopt, source};
  const auto server = server_for(servers, target.scheme());
  if (!server) return ProxyChoice{std::nullopt, source};
  auto proxy = Proxy::parse(*server);
  if (!proxy) return std::unexpected(UnusableProxySetting{source});
  return ProxyChoice{std::move(*proxy), source};
}

}  // namespace tavrell_downloader::web::http
