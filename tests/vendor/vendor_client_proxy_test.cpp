// The client behind a proxy named by the environment, against the portal in this process.
#include "vendor/portal_fixture.hpp"

#include "portal/loopback_proxy.hpp"
#include "support/scoped_environment.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::vendor {
namespace {

using test_portal::ServedPortal;
using testing::client_for;
using testing::get_page;
using testing::one_customer;

// Over plain HTTP the proxy gets each request in absolute form and forwards it; a proxy
// listed in HTTP_PROXY is not used, since a web server can set that name from a request's
// Proxy header.
TEST(VendorClientProxy, PlainHttpGoesThroughHttpProxyOnly) {
  ServedPortal portal(one_customer());
  test_portal::LoopbackProxy proxy;
  test_portal::LoopbackProxy ignored;
  struct Case {
    std::string variable;
    test_portal::LoopbackProxy* used;  // nullptr: direct
  };
  for (const Case& c : {Case{"http_proxy", &proxy}, Case{"HTTP_PROXY", nullptr}}) {
    SCOPED_TRACE(c.variable);
    tavrell_downloader::testing::ScopedEnvironment environment;
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
      environment.unset(name);
    }
    environment.set(c.variable, (c.used != nullptr ? proxy : ignored).url());
    portal.clear_log();
    const auto page = get_page(client_for(portal), "/");
    ASSERT_TRUE(page) << page.error().message();
    EXPECT_EQ(portal.requests().size(), 1u);
    EXPECT_TRUE(ignored.requests().empty());
  }
  const auto requests = proxy.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().request_line, fmt::format("GET {} HTTP/1.1", portal.base_url()));
}

}  // namespace
}  // namespace tavrell_downloader::vendor
