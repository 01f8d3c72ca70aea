#include "web/http/proxy_choice.hpp"

#include "web/http/no_proxy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavrell_downloader::web::http {
namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

EnvironmentLookup lookup_in(const Environment& environment) {
  return [&environment](std::string_view name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

// Which variable wins for which address: the order curl and most tools read them in.
TEST(ProxyChoice, ReadsTheConventionalVariablesInCurlsOrder) {
  struct Case {
    std::string name;
    std::string target;
    Environment environment;
    std::string proxy;  // description, "" for a direct connection
    std::string variable;
  };
  const Case cases[] = {
      {"nothing set", "https://www.tavrell.de/", {}, "", ""},
      {"https_proxy", "https://www.tavrell.de/", {{"https_proxy", "http://proxy:3128"}}, "http://proxy:3128",
       "https_proxy"},
      {"HTTPS_PROXY", "https://www.tavrell.de/", {{"HTTPS_PROXY", "proxy:3128"}}, "http://proxy:3128", "HTTPS_PROXY"},
      {"lower case first", "https://www.tavrell.de/",
       {{"https_proxy", "http://lower:1"}, {"HTTPS_PROXY", "http://upper:2"}}, "http://lower:1", "https_proxy"},
      {"http_proxy for http", "http://www.tavrell.de/", {{"http_proxy", "http://proxy:8080"}},
       "http://proxy:8080", "http_proxy"},
      {"HTTP_PROXY ignored", "http://www.tavrell.de/", {{"HTTP_PROXY", "http://evil:8080"}}, "", ""},
      {"http_proxy is not for https", "https://www.tavrell.de/", {{"http_proxy", "http://proxy:8080"}}, "", ""},
      {"all_proxy fallback", "https://www.tavrell.de/", {{"all_proxy", "socks5h://proxy"}},
       "socks5h://proxy:1080", "all_proxy"},
      {"ALL_PROXY fallback", "https://www.tavrell.de/", {{"ALL_PROXY", "http://proxy:1"}}, "http://proxy:1",
       "ALL_PROXY"},
      {"scheme's own before all_proxy", "https://www.tavrell.de/",
       {{"all_proxy", "http://all:1"}, {"HTTPS_PROXY", "http://own:2"}}, "http://own:2", "HTTPS_PROXY"},
      {"empty means direct", "https://www.tavrell.de/",
       {{"https_proxy", ""}, {"all_proxy", "http://all:1"}}, "", "https_proxy"},
      {"no_proxy names the host", "https://www.tavrell.de/",
       {{"https_proxy", "http://proxy:1"}, {"no_proxy", "tavrell.de"}}, "", "no_proxy"},
      {"NO_PROXY names the host", "https://www.tavrell.de/",
       {{"https_proxy", "http://proxy:1"}, {"NO_PROXY", "*"}}, "", "NO_PROXY"},
      {"no_proxy names others", "https://www.tavrell.de/",
       {{"https_proxy", "http://proxy:1"}, {"no_proxy", "example.com,intranet"}}, "http://proxy:1",
       "https_proxy"},
      {"default https proxy port", "https://www.tavrell.de/", {{"https_proxy", "https://proxy"}},
       "https://proxy:443", "https_proxy"},
      {"default http proxy port is curl's", "https://www.tavrell.de/", {{"https_proxy", "http://proxy"}},
       "http://proxy:1080", "https_proxy"},
      {"port 80 written out stays", "https://www.tavrell.de/", {{"https_proxy", "http://proxy:80/"}},
       "http://proxy:80", "https_proxy"},
      {"IPv6 proxy", "https://www.tavrell.de/", {{"https_proxy", "http://[::1]:3128"}}, "http://[::1]:3128",
       "https_proxy"},
      {"upper-case scheme and host", "https://www.tavrell.de/", {{"https_proxy", "HTTP://Proxy.Example:3128"}},
       "http://proxy.example:3128", "https_proxy"},
  };
  for (const auto& c : cases) {
    const auto target = url::Url::parse(c.target).value();
    const auto choice = choose_proxy(target, lookup_in(c.environment));
    ASSERT_TRUE(choice.has_value()) << c.name;
    EXPECT_EQ(choice->proxy ? choice->proxy->description() : "", c.proxy) << c.name;
    EXPECT_EQ(choice->variable, c.variable) << c.name;
  }
}

// A proxy value that cannot be used is an error naming the variable, not a silent direct
// connection past the proxy the user set up.
TEST(ProxyChoice, RefusesAValueItCannotUse) {
  const std::string values[] = {"ftp://proxy:21", "http://", "http://proxy:0", "http://proxy:65536",
                                "http://proxy:port", "http://user:pw@", "http://pro xy:1"};
  const auto target = url::Url::parse("https://www.tavrell.de/").value();
  for (const auto& value : values) {
    const Environment environment{{"https_proxy", value}};
    const auto choice = choose_proxy(target, lookup_in(environment));
    ASSERT_FALSE(choice.has_value()) << value;
    EXPECT_EQ(choice.error().variable, "https_proxy") << value;
  }
}

// The password goes to the HTTP library and nowhere else: never into what may be logged.
TEST(ProxyChoice, KeepsCredentialsOutOfTheDescription) {
  const auto proxy = Proxy::parse("http://worker:s%40cret@proxy.example:3128").value();
  EXPECT_EQ(proxy.description(), "http://proxy.example:3128");
  EXPECT_EQ(proxy.address_with_credentials(), "http://worker:s%40cret@proxy.example:3128");
}

TEST(NoProxy, MatchesHostsAsCurlDoes) {
  struct Case {
    std::string list;
    std::string host;
    bool exempt;
  };
  const Case cases[] = {
      {"*", "www.tavrell.de", true},
      {"tavrell.de", "www.tavrell.de", true},
      {".tavrell.de", "www.tavrell.de", true},
      {"tavrell.de", "tavrell.de", true},
      {"TAVRELL.DE.", "www.tavrell.de", true},
      {"tavrell.de", "nottavrell.de", false},
      {"www.tavrell.de", "tavrell.de", false},
      {"tavrell.de.org", "tavrell.de", false},
      {"example.com, tavrell.de", "www.tavrell.de", true},
      {"example.com tavrell.de", "www.tavrell.de", true},
      {",,tavrell.de,,", "www.tavrell.de", true},
      {"*.tavrell.de", "www.tavrell.de", false},
      {"a,*", "www.tavrell.de", false},
      {"", "www.tavrell.de", false},
      {"www.tavrell.de:443", "www.tavrell.de", false},
      {"localhost", "localhost", true},
      {"127.0.0.1", "127.0.0.1", true},
      {"127.0.0.1", "127.0.0.2", false},
      {"127.0.0.0/8", "127.0.0.2", true},
      {"10.0.0.0/8", "127.0.0.2", false},
      {"127.0.0.1/0", "127.0.0.1", true},
      {"127.0.0.1/33", "127.0.0.1", false},
      {"127.0.0.1:8443", "127.0.0.1", false},
      {"127.1", "127.0.0.1", false},
      {"::1", "[::1]", true},
      {"::/0", "[::1]", false},
      {"fd00::/8", "[fd12::1]", true},
      {"fd00::/8", "[fe80::1]", false},
      {"127.0.0.1", "[::1]", false},
      {"localhost", "127.0.0.1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(no_proxy_exempts(c.list, c.host), c.exempt) << '"' << c.list << "\" for " << c.host;
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::http
