// The portal service as the Windows tests use it: started in the background by its command,
// found through the address file, and driven through RemotePortal.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "portal/remote_portal.hpp"
#include "portal/served_portal.hpp"
#include "portal/service_connection.hpp"
#include "portal/test_portal.hpp"
#include "support/scoped_environment.hpp"
#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"
#include "vendor/portal_fixture.hpp"

namespace tavrell_downloader::testportal {
namespace {

using namespace std::chrono_literals;
using test_portal::Fault;
using test_portal::RemotePortal;
using test_portal::Trigger;
using vendor::VendorError;

tavrell_test::ProcessOutcome run_service(const std::string& command, const std::string& address_file) {
  return tavrell_test::run_process({TVX_PORTAL_SERVICE_PROGRAM, command, address_file},
                                   tavrell_test::current_environment(), {}, 30s);
}

vendor::VendorClient client_of(const std::string& base_url) {
  return vendor::testing::client_for(
      base_url, {.extra_ca_file = test_portal::TestPortal::ca_file(), .total_timeout = 10s,
                          .connect_timeout = 5s, .request_interval = 0ms});
}

class PortalService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = std::make_unique<testing::TempDir>();
    const auto started = run_service("start", address_file());
    ASSERT_TRUE(started.finished && started.exit_status == 0) << started.output;
    environment_ = std::make_unique<testing::ScopedEnvironment>();
    environment_->set("TVX_PORTAL_SERVICE_FILE", address_file());
  }

  static void TearDownTestSuite() {
    const auto stopped = run_service("stop", address_file());
    EXPECT_EQ(stopped.exit_status, 0) << stopped.output;
    environment_.reset();
    folder_.reset();
  }

  static std::string address_file() { return (*folder_ / "service-address").string(); }

  static inline std::unique_ptr<testing::TempDir> folder_;
  static inline std::unique_ptr<testing::ScopedEnvironment> environment_;
};

TEST_F(PortalService, ServesTheModelAndReportsWhatItReceived) {
  const test_portal::Model model = vendor::testing::one_customer();
  RemotePortal portal(model, {.https = true});
  EXPECT_EQ(portal.model(), model);

  const auto client = client_of(portal.base_url());
  ASSERT_TRUE(client.login({"4711", "p\u00e4 ss&=+"}));
  const auto sign_in = portal.requests_to("/");
  ASSERT_FALSE(sign_in.empty());
  EXPECT_EQ(sign_in.back().method, "POST");
  EXPECT_EQ(sign_in.back().form_value("kundenpasswort"), "p\u00e4 ss&=+") << sign_in.back().body;
  EXPECT_GE(portal.connection_count(), 1u);

  portal.clear_log();
  EXPECT_TRUE(portal.requests().empty());
  EXPECT_EQ(portal.connection_count(), 0u);
}

// The idle-close switch travels with the options, and the service reports the closed
// connection a test waits for.
TEST_F(PortalService, ClosesIdleConnectionsAsAskedAndSaysSo) {
  RemotePortal portal(vendor::testing::one_customer(),
                      {.https = true, .keep_alive_seconds = 0, .idle_close = test_portal::IdleClose::WithoutCloseNotify});
  const auto client = client_of(portal.base_url());
  ASSERT_TRUE(vendor::testing::get_page(client, "/"));
  ASSERT_TRUE(test_portal::wait_for_closed_connections(portal, 1));
  ASSERT_TRUE(vendor::testing::get_page(client, "/"));
  EXPECT_EQ(portal.connection_count(), 2u) << "the first connection was not closed by the portal";
}

TEST_F(PortalService, FaultsAndModelChangesReachThePortal) {
  RemotePortal portal(vendor::testing::one_customer(), {.https = true});
  const auto client = client_of(portal.base_url());
  portal.faults().add("/", Fault{.status = 503}, Trigger::only(1));
  const auto failed = vendor::testing::get_page(client, "/");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().variant(), VendorError::Variant::HttpStatus);
  EXPECT_TRUE(vendor::testing::get_page(client, "/"));

  portal.modify_model([](test_portal::Model& model) { model.accounts[0].password = "neu"; });
  EXPECT_EQ(portal.model().accounts[0].password, "neu");
  EXPECT_TRUE(client.login({"4711", "neu"}));
}

TEST_F(PortalService, AStoppedPortalIsGone) {
  std::string base_url;
  {
    RemotePortal portal(vendor::testing::one_customer());
    base_url = portal.base_url();
  }
  const auto refused = vendor::testing::get_page(client_of(base_url), "/");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().variant(), VendorError::Variant::Network);
  EXPECT_THROW(test_portal::ServiceConnection::shared().exchange("GET", "/portals/999999/model"), std::runtime_error);
}

}  // namespace
}  // namespace tavrell_downloader::testportal
