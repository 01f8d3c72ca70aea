#include "portal/pages.hpp"
#include "support/wine.hpp"
#include "vendor/portal_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Faults are written as designated initializers that name only the switches a case turns on;
// the rest are meant to stay value-initialized.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::vendor {
namespace {

using namespace testing;
using test_portal::Fault;
using test_portal::LoginAnswer;
using test_portal::ServedPortal;

const credentials::Credentials customer{"4711", "p\u00e4 ss&=+"};

std::optional<VendorError::Variant> sign_in(const VendorClient& client,
                                            const credentials::Credentials& credentials) {
  const auto signed_in = client.login(credentials);
  if (signed_in) return std::nullopt;
  return signed_in.error().variant();
}

TEST(VendorLogin, ClassifiesTheFormAnswerAndTheAccountPage) {
  using V = VendorError::Variant;
  struct Case {
    std::string name;
    LoginAnswer answer;
    credentials::Credentials credentials;
    std::optional<Fault> account_page_fault;
    std::optional<V> expected;
  };
  const Case cases[] = {
      {"accepted", LoginAnswer::SignedInPage, customer, std::nullopt, std::nullopt},
      {"accepted by e-mail", LoginAnswer::SignedInPage, {"Kunde@Example.com", customer.password},
       std::nullopt, std::nullopt},
      {"rejected at the form", LoginAnswer::SignedInPage, {"4711", "falsch"}, std::nullopt,
       V::CredentialsRejected},
      {"identifier sent as typed, not trimmed", LoginAnswer::SignedInPage,
       {" 4711", customer.password}, std::nullopt, V::CredentialsRejected},
      {"rejected at the account page", LoginAnswer::SignedInPage, customer,
       Fault{.body = test_portal::pages::start_page(true)}, V::CredentialsRejected},
      {"form answer unrecognized, account page signed in", LoginAnswer::Unrecognized, customer,
       std::nullopt, std::nullopt},
      {"account page unrecognized", LoginAnswer::SignedInPage, customer,
       Fault{.expire_session = true}, V::UnexpectedResponse},
      {"form answered with a redirect to the account page", LoginAnswer::RedirectToAccount,
       customer, std::nullopt, std::nullopt},
      {"account page answered with an error status", LoginAnswer::SignedInPage, customer,
       Fault{.status = 503}, V::HttpStatus},
  };
  for (const auto& c : cases) {
    ServedPortal portal(one_customer(c.answer));
    if (c.account_page_fault) portal.faults().add("/konto_tracking.htm", *c.account_page_fault);
    EXPECT_EQ(sign_in(client_for(portal), c.credentials), c.expected) << c.name;
  }
}

TEST(VendorLogin, SendsThreeRequestsInOrderOverOneConnection) {
  ServedPortal portal(one_customer());
  ASSERT_TRUE(client_for(portal).login(customer));

  const auto requests = portal.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].target, "/");
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_EQ(requests[2].target, "/konto_tracking.htm");

  const auto& form = requests[1];
  EXPECT_EQ(form.body,
            "kundennr=4711&kundenpasswort=p%C3%A4+ss%26%3D%2B&DoLogin=1&CurrentUrl=%2F&"
            "kundenholensubmit=");
  EXPECT_EQ(form.header("Content-Type"), "application/x-www-form-urlencoded");
  const std::string base = portal.base_url();
  EXPECT_EQ(form.header("Referer"), base);
  EXPECT_EQ(form.header("Origin"), base.substr(0, base.size() - 1));

  for (const auto& request : requests) {
    EXPECT_EQ(request.header("User-Agent"), "tvx-invoice-downloader/0.1.0") << request.target;
    EXPECT_EQ(request.connection_id, requests[0].connection_id) << request.target;
  }
  // The session cookie of the first answer travels with the form and the account page.
  EXPECT_EQ(requests[0].header("Cookie"), std::nullopt);
  EXPECT_NE(requests[1].header("Cookie"), std::nullopt);
  EXPECT_EQ(requests[2].header("Cookie"), requests[1].header("Cookie"));
  EXPECT_EQ(portal.connection_count(), 1u);
}

TEST(VendorLogin, WorksOverHttpsWithTheTestCaTrusted) {
  ServedPortal portal(one_customer(LoginAnswer::RedirectToAccount), {.https = true});
  EXPECT_TRUE(client_for(portal).login(customer));
  EXPECT_EQ(portal.requests().size(), 4u);
}

TEST(VendorLogin, UntrustedCertificateFailsBeforeAnythingIsSent) {
  if (tavrell_downloader::testing::running_under_wine()) {
    GTEST_SKIP() << "wine's certificate chain check accepts any certificate; Linux and Windows refuse these";
  }
  struct Case {
    std::string name;
    test_portal::ServerCertificate certificate;
    bool product_client;
  };
  const Case cases[] = {
      {"self-signed certificate", test_portal::ServerCertificate::Untrusted, false},
      {"the product trusts only the standard roots", test_portal::ServerCertificate::TestCa, true},
  };
  for (const auto& c : cases) {
    ServedPortal portal(one_customer(), {.https = true, .certificate = c.certificate});
    const auto base_url = web::url::Url::parse(portal.base_url()).value();
    const auto client = c.product_client ? VendorClient::with_base_url(base_url).value()
                                         : client_for(portal);
    const auto signed_in = client.login(customer);
    ASSERT_FALSE(signed_in) << c.name;
    EXPECT_EQ(signed_in.error().variant(), VendorError::Variant::Network) << c.name;
    EXPECT_TRUE(portal.requests().empty()) << c.name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor
