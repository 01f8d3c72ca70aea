#include "web/http/system_proxy_choice.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::web::http {
namespace {

// How the settings a Windows user or administrator types into the proxy dialog are read.
TEST(SystemProxyChoice, ReadsServersAndBypassAsWinHttpDoes) {
  struct Case {
    std::string name;
    std::string target;
    std::string servers;
    std::string bypass;
    std::string proxy;  // description, "" for a direct connection
  };
  const Case cases[] = {
      {"one server for all", "https://www.tavrell.de/", "proxy:3128", "", "http://proxy:3128"},
      {"scheme's own entry wins", "https://www.tavrell.de/", "other:1;https=secure:2;http=plain:3",
       "", "http://secure:2"},
      {"blank separated", "https://www.tavrell.de/", "http=plain:3 https=secure:2", "", "http://secure:2"},
      {"no entry for the scheme", "https://www.tavrell.de/", "http=plain:3;ftp=files:21", "", ""},
      {"entry with its own scheme", "https://www.tavrell.de/", "https=https://secure:8443", "",
       "https://secure:8443"},
      {"scheme name in any case", "https://www.tavrell.de/", "HTTPS=secure:2", "", "http://secure:2"},
      {"bypass names the host", "https://www.tavrell.de/", "proxy:1", "www.tavrell.de", ""},
      {"bypass wildcard", "https://www.tavrell.de/", "proxy:1", "intranet;*.TAVRELL.de", ""},
      {"bypass wildcard inside", "https://www.tavrell.de/", "proxy:1", "www.*.de", ""},
      {"bypass of other hosts", "https://www.tavrell.de/", "proxy:1", "*.example.com;tavrell.de",
       "http://proxy:1"},
      {"bypass with a scheme prefix", "https://www.tavrell.de/", "proxy:1", "https://*.tavrell.de", ""},
      {"local covers dotless names", "https://portal/", "proxy:1", "<local>", ""},
      {"local leaves dotted names", "https://www.tavrell.de/", "proxy:1", "<local>", "http://proxy:1"},
      {"local leaves IPv6 addresses", "https://[::1]/", "proxy:1", "<local>", "http://proxy:1"},
      {"address pattern", "https://10.1.2.3/", "proxy:1", "10.*", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto target = url::Url::parse(c.target);
    ASSERT_TRUE(target.has_value());
    const auto choice = choose_system_proxy(*target, c.servers, c.bypass);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->proxy ? choice->proxy->description() : "", c.proxy);
    EXPECT_EQ(choice->variable, system_proxy_source);
  }
}

TEST(SystemProxyChoice, RefusesAServerItCannotUse) {
  const auto target = url::Url::parse("https://www.tavrell.de/");
  ASSERT_TRUE(target.has_value());
  const auto choice = choose_system_proxy(*target, "https=gopher://secret:pw@proxy:70", "");
  ASSERT_FALSE(choice.has_value());
  EXPECT_EQ(choice.error().variable, system_proxy_source);
}

}  // namespace
}  // namespace tavrell_downloader::web::http
