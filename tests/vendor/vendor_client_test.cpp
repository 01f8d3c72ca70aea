#include "vendor/portal_fixture.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <array>

// Faults are written as designated initializers that name only the switches a case turns on;
// the rest are meant to stay value-initialized.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::vendor {
namespace {

using namespace testing;
using ::testing::HasSubstr;
using test_portal::BodyCut;
using test_portal::Fault;
using test_portal::Redirect;
using test_portal::ServedPortal;
using test_portal::Trigger;
using Clock = std::chrono::steady_clock;

// --- Redirects -------------------------------------------------------------------------------

TEST(VendorClientRedirects, RefusesEveryOtherOriginBeforeRequestingIt) {
  struct Case {
    std::string name;
    bool https;
    Redirect redirect;
    std::vector<std::pair<std::string, std::string>> extra_headers = {};
  };
  const Case cases[] = {
      {"another host name for the same server", false, Redirect::to(Redirect::Target::OtherHost)},
      {"another port", false, Redirect::to(Redirect::Target::OtherPort)},
      {"plain http", true, Redirect::to(Redirect::Target::PlainHttp)},
      {"another scheme", false, Redirect::to_location("ftp://127.0.0.1/")},
      {"an unparsable target", false, Redirect::to_location("http://[::1")},
      {"a data URL", false, Redirect::to_location("data:text/html,hi")},
      {"a blob URL of the portal's origin", false, Redirect::to(Redirect::Target::BlobOfSameOrigin)},
      {"a target that is not UTF-8", false, Redirect::to_location("/\xff")},
      {"two different targets", false, Redirect::chain(1), {{"Location", "/konto_tracking.htm"}}},
  };
  for (const auto& c : cases) {
    ServedPortal portal(one_customer(), {.https = c.https});
    portal.faults().add("/", Fault{.redirect = c.redirect, .extra_headers = c.extra_headers});
    const auto page = get_page(client_for(portal), "/");
    ASSERT_FALSE(page) << c.name;
    EXPECT_EQ(page.error().variant(), VendorError::Variant::Redirect) << c.name;
    EXPECT_EQ(page.error().message(), "Tavrell returned an unsupported redirect.");
    EXPECT_EQ(portal.requests().size(), 1u) << c.name;
  }
}

TEST(VendorClientRedirects, AnotherServerNeverSeesARequest) {
  ServedPortal portal(one_customer());
  ServedPortal elsewhere(one_customer(), {.host = "127.0.0.2"});
  portal.faults().add("/", Fault{.redirect = Redirect::to_location(elsewhere.base_url())});
  const auto page = get_page(client_for(portal), "/");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().variant(), VendorError::Variant::Redirect);
  EXPECT_EQ(elsewhere.requests().size(), 0u);
  EXPECT_EQ(elsewhere.connection_count(), 0u);
}

TEST(VendorClientRedirects, RequestsToAnotherOriginAreRefusedUnsent) {
  ServedPortal portal(one_customer());
  ServedPortal elsewhere(one_customer());
  const auto client = client_for(portal);
  const auto sent = client.send_request({.url = web::url::Url::parse(elsewhere.base_url()).value()});
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().variant(), VendorError::Variant::Redirect);
  EXPECT_EQ(elsewhere.connection_count(), 0u);
}

TEST(VendorClientRedirects, FollowsTheDefaultPortWrittenOut) {
  std::unique_ptr<ServedPortal> portal;
  try {
    portal = std::make_unique<ServedPortal>(one_customer(), test_portal::PortalOptions{
                                                              .host = "127.0.80.1", .port = 80});
  } catch (const std::runtime_error& error) {
    GTEST_SKIP() << "needs to listen on port 80 of 127.0.80.1: " << error.what();
  }
  ASSERT_EQ(portal->base_url(), "http://127.0.80.1/");
  portal->faults().add("/", Fault{.redirect = Redirect::to_location("http://127.0.80.1:80/")},
                       Trigger::only(1));
  const auto client = client_for(*portal);
  auto response = client.send_request({.url = address(client, "/")});
  ASSERT_TRUE(response) << response.error().message();
  EXPECT_EQ(response->status(), 200);
  EXPECT_EQ(portal->requests().size(), 2u);
}

TEST(VendorClientRedirects, FollowsNineRedirectsAndRefusesTheTenth) {
  struct Case {
    std::size_t redirects;
    bool followed;
    std::size_t requests_sent;
  };
  const Case cases[] = {{1, true, 2}, {9, true, 10}, {10, false, 10}};
  for (const auto& c : cases) {
    ServedPortal portal(one_customer());
    portal.faults().add("/konto_tracking.htm", Fault{.redirect = Redirect::chain(c.redirects)},
                        Trigger::only(1));
    const auto client = client_for(portal);
    auto response = client.send_request({.url = address(client, "/konto_tracking.htm?limit=50")});
    EXPECT_EQ(response.has_value(), c.followed) << c.redirects;
    if (response) {
      EXPECT_EQ(response->url().href(), portal.base_url() + "konto_tracking.htm?limit=50");
      EXPECT_TRUE(client.read_html(std::move(*response)));
    } else {
      EXPECT_EQ(response.error().variant(), VendorError::Variant::Redirect);
    }
    EXPECT_EQ(portal.requests().size(), c.requests_sent) << c.redirects;
    // Redirect bodies are read to the end, so the whole chain shares one connection.
    EXPECT_EQ(portal.connection_count(), 1u) << c.redirects;
  }
}

TEST(VendorClientRedirects, ChangesMethodAsBrowsersDo) {
  struct Case {
    int status;
    std::string method_after;
    bool body_kept;
  };
  const Case cases[] = {
      {301, "GET", false}, {302, "GET", false}, {303, "GET", false},
      {307, "POST", true}, {308, "POST", true},
  };
  const std::array<web::url::FormField, 1> form{{{"probe", "1"}}};
  for (const auto& c : cases) {
    ServedPortal portal(one_customer());
    portal.faults().add("/", Fault{.redirect = Redirect{Redirect::Target::SameOrigin, 1, c.status, {}}},
                        Trigger::only(1));
    const auto client = client_for(portal);
    const auto response = client.send_request({.method = web::http::Method::Post,
                                               .url = address(client, "/"),
                                               .body = web::http::form_body(form)});
    ASSERT_TRUE(response) << c.status;
    const auto requests = portal.requests();
    ASSERT_EQ(requests.size(), 2u) << c.status;
    EXPECT_EQ(requests[1].method, c.method_after) << c.status;
    EXPECT_EQ(requests[1].body, c.body_kept ? "probe=1" : "") << c.status;
    EXPECT_EQ(requests[1].header("Content-Type").has_value(), c.body_kept) << c.status;
  }
}

TEST(VendorClientRedirects, KeepsCookiesSetOnTheRedirect) {
  ServedPortal portal(one_customer());
  portal.faults().add("/",
                      Fault{.redirect = Redirect::chain(1),
                            .extra_headers = {{"Set-Cookie", "probe=redirected; Path=/"}}},
                      Trigger::only(1));
  const auto client = client_for(portal);
  ASSERT_TRUE(get_page(client, "/"));
  ASSERT_TRUE(get_page(client, "/konto_tracking.htm"));
  const auto requests = portal.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_THAT(requests[1].header("Cookie").value_or(""), HasSubstr("probe=redirected"));
  EXPECT_THAT(requests[2].header("Cookie").value_or(""), HasSubstr("probe=redirected"));
}

// --- What the client sends and believes ------------------------------------------------------

TEST(VendorClientRequests, RefusesHeaderFieldsThatWouldStartAnotherLine) {
  const std::vector<web::http::HeaderField> refused{
      {"X-Probe", "1\r\nCookie: stolen=1"},
      {"X-Probe", std::string("1\0", 2)},
      {"X Probe", "1"},
      {"", "1"},
  };
  ServedPortal portal(one_customer());
  const auto client = client_for(portal);
  for (const auto& field : refused) {
    const auto sent = client.send_request({.url = address(client, "/"), .headers = {field}});
    ASSERT_FALSE(sent) << field.name;
    EXPECT_EQ(sent.error().variant(), VendorError::Variant::Network) << field.name;
  }
  EXPECT_TRUE(portal.requests().empty());
}

TEST(VendorClientRequests, AnOversizedResponseHeadIsNotBelieved) {
  ServedPortal portal(one_customer());
  // About 265 KB: above this client's own bound, below the one some libcurl builds have.
  std::vector<std::pair<std::string, std::string>> fields(40, {"X-Padding", std::string(6600, 'p')});
  portal.faults().add("/", Fault{.extra_headers = fields});
  const auto page = get_page(client_for(portal), "/");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().variant(), VendorError::Variant::Network);
}

// --- Reading pages ---------------------------------------------------------------------------

TEST(VendorClientReadHtml, DecodesTwoHundredsAndRefusesEverythingElse) {
  struct Case {
    std::string name;
    Fault fault;
    bool ok;
    std::string expected;  // the page text, or the error's message
  };
  const Case cases[] = {
      {"204", Fault{.status = 204}, true, ""},
      {"a 3xx that is not followed", Fault{.status = 302, .body = "moved"}, false,
       "Tavrell returned HTTP 302 Found."},
      {"300 with a location", Fault{.status = 300, .body = "choices",
                                    .extra_headers = {{"Location", "/"}}},
       false, "Tavrell returned HTTP 300 Multiple Choices."},
      {"500", Fault{.status = 500}, false, "Tavrell returned HTTP 500 Internal Server Error."},
      {"599", Fault{.status = 599}, false, "Tavrell returned HTTP 599 <unknown status code>."},
      {"ISO-8859-1", Fault{.latin1_charset = "ISO-8859-1", .body = "<p>K\u00e4se</p>"}, true,
       "<p>K\u00e4se</p>"},
      {"no Content-Type is UTF-8",
       Fault{.content_type = std::optional<std::string>(), .body = "<p>\u00e4</p>"}, true,
       "<p>\u00e4</p>"},
      {"invalid UTF-8", Fault{.content_type = "text/html; charset=utf-8", .body = "a\xff" "b\xc3"},
       true, "a\uFFFD" "b\uFFFD"},
      {"byte-order mark", Fault{.content_type = "text/html; charset=iso-8859-1",
                                .body = "\xef\xbb\xbf\xc3\xa4"},
       true, "\u00e4"},
  };
  for (const auto& c : cases) {
    ServedPortal portal(one_customer());
    portal.faults().add("/", c.fault);
    const auto page = get_page(client_for(portal), "/");
    ASSERT_EQ(page.has_value(), c.ok) << c.name;
    EXPECT_EQ(page ? *page : page.error().message(), c.expected) << c.name;
  }
}

TEST(VendorClientResponse, KeepsEveryHeaderFieldInOrder) {
  ServedPortal portal(one_customer());
  portal.faults().add("/", Fault{.extra_headers = {{"X-Probe", "1"}, {"X-Probe", "2"}, {"x-probe", "3"}}});
  const auto client = client_for(portal);
  const auto response = client.send_request({.url = address(client, "/")});
  ASSERT_TRUE(response);
  const std::vector<std::string_view> expected{"1", "2", "3"};
  EXPECT_EQ(response->headers().all("X-PROBE"), expected);
  EXPECT_EQ(response->headers().first("content-type"), "text/html; charset=utf-8");
}

TEST(VendorClientResponse, StreamsALargeBodyInPieces) {
  const std::string body(6 * 1024 * 1024, 'x');
  ServedPortal portal(one_customer());
  portal.faults().add("/", Fault{.body = body});
  const auto client = client_for(portal);
  auto response = client.send_request({.url = address(client, "/")});
  ASSERT_TRUE(response);
  std::size_t total = 0;
  std::size_t largest = 0;
  std::size_t pieces = 0;
  while (true) {
    auto chunk = response->next_chunk();
    ASSERT_TRUE(chunk) << chunk.error().detail();
    if (!*chunk) break;
    total += (*chunk)->size();
    largest = std::max(largest, (*chunk)->size());
    ++pieces;
  }
  EXPECT_EQ(total, body.size());
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(largest, 1024u * 1024u);
}

TEST(VendorClientResponse, DroppingAnUnreadBodyLeavesTheClientUsable) {
  ServedPortal portal(one_customer());
  portal.faults().add("/", Fault{.chunk_size = 4096, .body = std::string(1024 * 1024, 'x')},
                      Trigger::only(1));
  const auto client = client_for(portal);
  {
    auto response = client.send_request({.url = address(client, "/")});
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->next_chunk());
  }
  EXPECT_TRUE(get_page(client, "/"));
}

// --- Transport failures ----------------------------------------------------------------------

TEST(VendorClientFailures, TimeoutsResetsAndTruncationsBecomeVendorErrors) {
  using V = VendorError::Variant;
  struct Case {
    std::string name;
    Fault fault;
    bool head_arrives;
    V expected;
  };
  const Case cases[] = {
      {"stalled head", Fault{.head_delay = 3s}, false, V::Timeout},
      {"stalled body", Fault{.chunk_delay = 3s, .chunk_size = 16, .body = std::string(64, 'x')},
       true, V::Timeout},
      {"reset body",
       Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 1000}, .body = std::string(100000, 'x')},
       true, V::Network},
      {"truncated body",
       Fault{.body_cut = BodyCut{BodyCut::Kind::Truncate, 1000}, .body = std::string(100000, 'x')},
       true, V::Network},
  };
  for (const auto& c : cases) {
    ServedPortal portal(one_customer());
    portal.faults().add("/", c.fault);
    auto settings = settings_for(portal);
    settings.total_timeout = 500ms;
    const auto client = client_for(portal.base_url(), settings);
    auto response = client.send_request({.url = address(client, "/")});
    ASSERT_EQ(response.has_value(), c.head_arrives) << c.name;
    const auto error = response ? client.read_html(std::move(*response)).error() : response.error();
    EXPECT_EQ(error.variant(), c.expected) << c.name;
  }
}

TEST(VendorClientFailures, OneDeadlineCoversEveryRedirectHop) {
  ServedPortal portal(one_customer());
  portal.faults().add("/", Fault{.redirect = Redirect::chain(4)}, Trigger::only(1));
  // Each hop alone is well within the deadline; together they are not.
  portal.faults().add("/__hop", Fault{.head_delay = 250ms});
  auto settings = settings_for(portal);
  settings.total_timeout = 600ms;
  const auto page = get_page(client_for(portal.base_url(), settings), "/");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().variant(), VendorError::Variant::Timeout);
}

TEST(VendorClientFailures, RefusedConnectionIsANetworkError) {
  std::string base_url;
  {
    ServedPortal gone(one_customer());
    base_url = gone.base_url();
  }
  const auto client = client_for(base_url, ClientSettings{.total_timeout = 5s,
                                                          .connect_timeout = 5s,
                                                          .request_interval = 100ms});
  const auto page = get_page(client, "/");
  ASSERT_FALSE(page);
  EXPECT_EQ(page.error().variant(), VendorError::Variant::Network);
}

// --- Connections the portal closed while the client was idle -------------------------------

// A server closes a keep-alive connection that stayed idle; the client finds out only when it
// next uses it. Whatever the way of closing, and however often it happens in one client's
// life, the request goes out again on a fresh connection, and a form reaches the server once.
struct IdleCloseCase {
  std::string name;
  bool https;
  test_portal::IdleClose idle_close;
  bool sign_in;  // the sign-in form's POST, or a page GET
};

// The sign-in form as the portal's page sends it.
std::expected<std::string, VendorError> post_sign_in_form(const VendorClient& client) {
  const std::array<web::url::FormField, 5> form{{
      {"kundennr", "4711"},
      {"kundenpasswort", "p\u00e4 ss&=+"},
      {"DoLogin", "1"},
      {"CurrentUrl", "/"},
      {"kundenholensubmit", ""},
  }};
  TRY_ASSIGN(auto answer, client.send_request({.method = web::http::Method::Post,
                                               .url = client.base_url(),
                                               .body = web::http::form_body(form)}));
  return client.read_html(std::move(answer));
}

class VendorClientIdleClose : public ::testing::TestWithParam<IdleCloseCase> {};

TEST_P(VendorClientIdleClose, EveryRequestOnAConnectionTheServerClosedSucceeds) {
  const IdleCloseCase& c = GetParam();
  // Far more than the five reconnects the HTTP library allows one handle in its life.
  constexpr std::size_t tries = 50;
  // The HTTP library's own keep-alive timeout (the close_notify rows) counts whole seconds and
  // also runs before a connection's first request, so it gets one second; the portal's own
  // closer waits for a first answer and can close right after every one.
  const int idle_seconds = c.idle_close == test_portal::IdleClose::WithCloseNotify ? 1 : 0;
  ServedPortal portal(one_customer(), {.https = c.https, .keep_alive_seconds = idle_seconds, .idle_close = c.idle_close});
  const auto client = client_for(portal);
  for (std::size_t attempt = 1; attempt <= tries; ++attempt) {
    // The previous attempt's connection must be gone before this one starts.
    ASSERT_TRUE(test_portal::wait_for_closed_connections(portal, portal.connection_count())) << "attempt " << attempt;
    const auto page = c.sign_in ? post_sign_in_form(client) : get_page(client, "/");
    ASSERT_TRUE(page) << "attempt " << attempt << ": " << page.error().message();
  }
  if (c.sign_in) {
    std::size_t forms = 0;
    for (const auto& request : portal.requests_to("/")) forms += request.method == "POST" ? 1 : 0;
    EXPECT_EQ(forms, tries) << "a form reached the portal twice";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VendorClientIdleClose,
    ::testing::Values(IdleCloseCase{"GetAfterCloseNotify", true, test_portal::IdleClose::WithCloseNotify, false},
           IdleCloseCase{"SignInAfterCloseNotify", true, test_portal::IdleClose::WithCloseNotify, true},
           IdleCloseCase{"GetAfterSocketClosed", true, test_portal::IdleClose::WithoutCloseNotify, false},
           IdleCloseCase{"SignInAfterSocketClosed", true, test_portal::IdleClose::WithoutCloseNotify, true},
           IdleCloseCase{"SignInOverPlainHttp", false, test_portal::IdleClose::WithoutCloseNotify, true}),
    [](const ::testing::TestParamInfo<IdleCloseCase>& info) { return info.param.name; });

// While requests follow each other, they share one connection.
TEST(VendorClientConnections, RequestsInQuickSuccessionShareOneConnection) {
  ServedPortal portal(one_customer(), {.https = true});
  const auto client = client_for(portal);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(get_page(client, "/"));
  EXPECT_EQ(portal.connection_count(), 1u);
}

// --- Pacing ----------------------------------------------------------------------------------

// A long interval keeps the bounds clear of scheduling noise: lower bounds are exact, upper
// bounds have half an interval to spare.
constexpr auto interval = 1000ms;

VendorClient paced_client(const ServedPortal& portal) {
  auto settings = settings_for(portal);
  settings.request_interval = interval;
  return client_for(portal.base_url(), settings);
}

TEST(VendorClientPacing, SpacesQuickExchangesAndStartsAtOnceAfterASlowOne) {
  ServedPortal portal(one_customer());
  const auto client = paced_client(portal);
  // On the clock the arrival times are read on, which under wine is another process's.
  const auto t0 = portal.clock();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(get_page(client, "/"));
  auto requests = portal.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_LT(requests[0].arrival - t0, interval / 2) << "the first request waits for nothing";
  EXPECT_GE(requests[1].arrival - t0, interval);
  EXPECT_GE(requests[2].arrival - t0, 2 * interval);

  portal.clear_log();
  portal.faults().add("/", Fault{.head_delay = interval + interval / 2}, Trigger::only(1));
  ASSERT_TRUE(get_page(client, "/"));
  const auto slow_exchange_end = portal.clock();
  ASSERT_TRUE(get_page(client, "/"));
  requests = portal.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_LT(requests[1].arrival - slow_exchange_end, interval / 2)
      << "a request after a slow exchange starts at once";
}

}  // namespace
}  // namespace tavrell_downloader::vendor
