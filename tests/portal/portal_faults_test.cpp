/*
 * Installs fault rules on a running test portal and checks what a client then receives: altered
 * status, headers and body, cut connections, redirects, expired sessions and delays. Requests
 * travel two ways: PortalClient signs in and makes ordinary exchanges, while raw_get writes to a
 * plain socket where the exact bytes matter. The usual path is to start a portal on
 * one_invoice_model, sign in for a session, add a rule for a path or for "*", send requests and
 * compare. That order counts, because signing in itself requests "/" twice and would meet a rule
 * for that path.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <stdexcept>
#include <regex>
#include <string>
#include <thread>

#include "portal/portal_client_for_tests.hpp"
#include "portal/test_portal.hpp"

namespace tavrell_downloader::test_portal {
namespace {

using namespace std::chrono_literals;
using testing::PortalClient;
using testing::signed_in_marker;

// The bytes of one exchange exactly as they crossed the wire, read until the portal closed
// the connection, so that lengths, chunk sizes and header fields are seen unaltered.
struct RawResponse {
  std::string head;
  std::string body;
  // Tells an aborted connection from an orderly close; both leave a short body, so the body alone
  // can't separate a reset from a truncation.
  bool reset = false;  // the connection ended with a TCP reset

  // Takes a whole "Name: value" line. The line ends on both sides are part of the search, so
  // "Content-Length: 1000" does not match inside "Content-Length: 10000". The comparison is
  // case-sensitive.
  bool has_field(const std::string& field) const { return head.find("\r\n" + field + "\r\n") != std::string::npos; }
  // The value of the first field of that name.
  std::string field(const std::string& name) const {
    const std::size_t at = head.find("\r\n" + name + ": ");
    // A missing field and one with an empty value both come back as an empty string; count_of can
    // tell them apart.
    if (at == std::string::npos) {
      return {};
    }
    // The 4 skips the leading line end and the ": " after the name. For "Location" the value
    // starts 8 + 4 = 12 characters after the match.
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
  }
  // Counts lines by name whatever their value, which shows whether a fault replaced a header,
  // removed it or sent it several times.
  std::size_t count_of(const std::string& name) const {
    std::size_t count = 0;
    for (std::size_t at = head.find("\r\n" + name + ":"); at != std::string::npos;
         at = head.find("\r\n" + name + ":", at + 1)) {
      ++count;
    }
    return count;
  }
};

// Speaks plain HTTP to the IPv4 loopback address, so it suits only portals without TLS. An empty
// session sends no cookie. The body is returned undecoded, with any chunk sizes still in it.
RawResponse raw_get(const TestPortal& portal, const std::string& target, const std::string& session = "") {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(portal.port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  RawResponse response;
  if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(socket);
    // ADD_FAILURE records the failure and carries on; the ASSERT macros can't be used here because
    // they return from a void function. The caller gets an empty response and its own checks fail
    // too.
    ADD_FAILURE() << "cannot connect";
    return response;
  }
  // "Connection: close" makes the end of the answer visible as the end of the stream, which the
  // receive loop relies on. The cookie line brings its own line end, so the last one in the format
  // is the blank line that ends the head, with or without a cookie.
  const std::string request =
      fmt::format("GET {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\nConnection: close\r\n{}\r\n", target, portal.port(),
                  session.empty() ? "" : fmt::format("Cookie: PHPSESSID={}\r\n", session));
  // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
  // could end the whole test process.
  send(socket, request.data(), request.size(), MSG_NOSIGNAL);
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t received = recv(socket, buffer, sizeof(buffer), 0);
    if (received < 0) {
      // errno is read at once, before another call can change it. Bytes that arrived before the
      // reset stay in the buffer and are still split into head and body.
      response.reset = errno == ECONNRESET;
      break;
    }
    if (received == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(received));
  }
  close(socket);
  const std::size_t end_of_head = bytes.find("\r\n\r\n");
  // The 2 keeps the line end of the last header field, which has_field needs to find that field
  // like the others.
  response.head = bytes.substr(0, end_of_head + 2);
  response.body = end_of_head == std::string::npos ? "" : bytes.substr(end_of_head + 4);
  return response;
}

// The fixture the expectations are built on: customer 4711 with password "geheim", one order
// reached by nId n1, and one final invoice reached by j=R-1 whose PDF is exactly 10,000 bytes.
Model one_invoice_model() {
  Model model;
  model.accounts.push_back({"4711", "", "geheim",
                            {{"1", "J-1", std::chrono::year(2025) / 3 / 1, std::nullopt, "Versendet", "n1",
                              {{"R-1", "12345-6", InvoiceKind::Final, 10'000}}}}});
  return model;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Signs a client in and returns its session for raw requests.
std::string signed_in_session(const TestPortal& portal) {
  // The client and its connection end with this function; the portal keeps the session, so the
  // returned value still works on the new connections of raw_get.
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  return client.session();
}

// One row of the table: the target is requested with its query, the rule is added for its path
// alone, and the check sees the raw answer. std::function is needed because one check captures a
// local string.
struct ResponseFaultCase {
  const char* name;
  const char* target;
  Fault fault;
  std::function<void(const RawResponse&)> check;
};

TEST(TestPortalFaults, AltersTheResponseAsEachSwitchSays) {
  // The five bytes "%PDF-" as five one-byte chunks, each a size line and a data line. The string
  // opens with a line end that the body itself does not have, so the check puts one in front of
  // the body before comparing.
  const std::string chunk_of_one = "\r\n1\r\n%\r\n1\r\nP\r\n1\r\nD\r\n1\r\nF\r\n1\r\n-\r\n";
  const ResponseFaultCase cases[] = {
      {"status with page body", "/konto_tracking.htm?limit=50", {.status = 500},
       [](const RawResponse& r) {
         EXPECT_TRUE(r.head.starts_with("HTTP/1.1 500 "));
         // Only the status changes; the page is still rendered and sent along with the error.
         EXPECT_TRUE(contains(r.body, "Meine Bestellungen"));
       }},
      {"status without body", "/", {.status = 204},
       [](const RawResponse& r) {
         EXPECT_TRUE(r.head.starts_with("HTTP/1.1 204 "));
         EXPECT_TRUE(r.body.empty());
       }},
      {"truncated body", "/auftrag_rechnung.htm?j=R-1", {.body_cut = BodyCut{BodyCut::Kind::Truncate, 1000}},
       [](const RawResponse& r) {
         // The head still announces the full 10,000 bytes while 1,000 arrive, and the connection
         // closes in order. Only the length reveals that something is missing.
         EXPECT_TRUE(r.has_field("Content-Length: 10000"));
         EXPECT_EQ(r.body.size(), 1000u);
         EXPECT_TRUE(r.body.starts_with("%PDF-"));
         EXPECT_FALSE(r.reset);
       }},
      {"reset body", "/auftrag_rechnung.htm?j=R-1", {.body_cut = BodyCut{BodyCut::Kind::Reset, 1000}},
       [](const RawResponse& r) {
         EXPECT_TRUE(r.has_field("Transfer-Encoding: chunked"));
         // A chunked answer carries no total length, so the client learns of the cut from the
         // reset and from the absent final zero-size chunk.
         EXPECT_EQ(r.count_of("Content-Length"), 0u);
         EXPECT_TRUE(r.reset);
         EXPECT_FALSE(r.body.ends_with("0\r\n\r\n"));
       }},
      {"one-byte chunks", "/auftrag_rechnung.htm?j=R-1", {.chunk_size = 1, .chunked_encoding = true},
       [&](const RawResponse& r) {
         EXPECT_TRUE(r.has_field("Transfer-Encoding: chunked"));
         EXPECT_TRUE(("\r\n" + r.body).starts_with(chunk_of_one));
         // The PDF ends in a line feed, so its last chunk is size 1 holding that byte, followed by
         // the zero-size chunk that ends the body.
         EXPECT_TRUE(r.body.ends_with("1\r\n\n\r\n0\r\n\r\n"));
       }},
      {"other content type", "/auftrag_rechnung.htm?j=R-1", {.content_type = std::optional<std::string>("text/html")},
       [](const RawResponse& r) {
         EXPECT_TRUE(r.has_field("Content-Type: text/html"));
         // Exactly one field proves that the type was replaced and not added next to the portal's
         // own.
         EXPECT_EQ(r.count_of("Content-Type"), 1u);
         EXPECT_TRUE(r.body.starts_with("%PDF-"));
       }},
      {"no content type", "/auftrag_rechnung.htm?j=R-1", {.content_type = std::optional<std::string>()},
       [](const RawResponse& r) {
         // An empty optional takes the header away altogether, unlike a rule that doesn't name
         // content_type and leaves it alone.
         EXPECT_EQ(r.count_of("Content-Type"), 0u);
         EXPECT_TRUE(r.body.starts_with("%PDF-"));
       }},
      {"several dispositions", "/auftrag_rechnung.htm?j=R-1",
       {.content_disposition = std::vector<std::string>{"attachment; filename=\"Rechnung_1-2.pdf\"", "inline"}},
       [](const RawResponse& r) {
         // Each entry of the vector becomes a header line of its own; the entries are not joined
         // into one value. An empty vector, in the next case, removes the header.
         EXPECT_EQ(r.count_of("Content-Disposition"), 2u);
         EXPECT_TRUE(r.has_field("Content-Disposition: attachment; filename=\"Rechnung_1-2.pdf\""));
         EXPECT_TRUE(r.has_field("Content-Disposition: inline"));
       }},
      {"no disposition", "/auftrag_rechnung.htm?j=R-1", {.content_disposition = std::vector<std::string>{}},
       [](const RawResponse& r) { EXPECT_EQ(r.count_of("Content-Disposition"), 0u); }},
      {"latin-1 page", "/konto_tracking_detail.htm?nId=n1", {.latin1_charset = "ISO-8859-1"},
       [](const RawResponse& r) {
         EXPECT_TRUE(r.has_field("Content-Type: text/html; charset=ISO-8859-1"));
         // The literal is split because a hex escape takes every hex digit that follows, and "c"
         // is one. In Latin-1 the umlaut is the single byte FC; in UTF-8 it is C3 BC, which must
         // no longer appear.
         EXPECT_TRUE(contains(r.body, "Zur\xFC" "ck"));
         EXPECT_FALSE(contains(r.body, "Zur\xC3\xBC" "ck"));
         EXPECT_TRUE(contains(r.body, "vorl\xE4ufige") || contains(r.body, "Rechnung aufrufen"));
       }},
      {"verbatim body", "/konto_tracking.htm", {.body = std::string("<p>kaputt</p>\xFF")},
       [](const RawResponse& r) {
         // The byte FF is not valid UTF-8, so this also shows that a given body passes through
         // unconverted while the page keeps its usual content type.
         EXPECT_EQ(r.body, "<p>kaputt</p>\xFF");
         EXPECT_TRUE(r.has_field("Content-Type: text/html; charset=utf-8"));
       }},
      {"verbatim invoice body", "/auftrag_rechnung.htm?j=R-1", {.body = std::string("<html>")},
       [](const RawResponse& r) {
         EXPECT_EQ(r.body, "<html>");
         EXPECT_TRUE(r.has_field("Content-Type: application/pdf"));
       }},
      {"extra header", "/", {.extra_headers = {{"X-Probe", "1"}, {"X-Probe", "2"}}},
       [](const RawResponse& r) { EXPECT_EQ(r.count_of("X-Probe"), 2u); }},
      {"expired session", "/konto_tracking.htm", {.expire_session = true},
       [](const RawResponse& r) {
         // An expired session is not an HTTP error: the status stays 200 and only the sign-in form
         // in the body gives it away.
         EXPECT_TRUE(r.head.starts_with("HTTP/1.1 200 "));
         EXPECT_FALSE(contains(r.body, signed_in_marker));
         EXPECT_TRUE(contains(r.body, "name=\"kundennr\""));
       }},
  };
  TestPortal portal(one_invoice_model());
  for (const ResponseFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rules of the previous case must go before signing in, or a rule for "/" such as the 204
    // would hit the sign-in requests of the next case.
    portal.faults().clear();
    const std::string session = signed_in_session(portal);
    const std::string target = c.target;
    // Rules are keyed by path without the query: "/auftrag_rechnung.htm?j=R-1" is added as
    // "/auftrag_rechnung.htm". A target without "?" is used whole, since find then returns npos.
    portal.faults().add(target.substr(0, target.find('?')), c.fault);
    c.check(raw_get(portal, target, session));
  }
}

TEST(TestPortalFaults, SendsRedirectsToEachKindOfTarget) {
  TestPortal portal(one_invoice_model(), {.https = true});
  const std::string port = std::to_string(portal.port());
  struct Case {
    Redirect redirect;
    std::string location;
  };
  // The portal's own origin is localhost over HTTPS on a free port, so each row changes one part
  // of it and keeps path and query. That port is not the scheme's default and is written out
  // anyway, which makes SameOrigin and ExplicitPort look alike here; the next test separates them.
  const Case cases[] = {
      {Redirect::to(Redirect::Target::SameOrigin), "https://localhost:" + port + "/?a=1"},
      {Redirect::to(Redirect::Target::OtherHost), "https://127.0.0.1:" + port + "/?a=1"},
      {Redirect::to(Redirect::Target::OtherPort), "https://localhost:" + std::to_string(portal.port() + 1) + "/?a=1"},
      {Redirect::to(Redirect::Target::PlainHttp), "http://localhost:" + port + "/?a=1"},
      {Redirect::to(Redirect::Target::ExplicitPort), "https://localhost:" + port + "/?a=1"},
      {Redirect::to_location("https://example.invalid/x"), "https://example.invalid/x"},
  };
  PortalClient client(portal);
  for (const Case& c : cases) {
    // Rules that hit the same request are merged, so the redirect of the previous row has to be
    // removed first.
    portal.faults().clear();
    portal.faults().add("/", {.redirect = c.redirect});
    auto answer = client.get("/?a=1");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 302);
    EXPECT_EQ(answer->get_header_value("Location"), c.location);
  }
}

// The scheme's own port written out: the same origin as the base URL, which leaves it out.
TEST(TestPortalFaults, WritesTheDefaultPortOutOnlyInTheExplicitPortRedirect) {
  // Held by pointer because the constructor may throw inside the try block while the portal is
  // used after it.
  std::unique_ptr<TestPortal> portal;
  try {
    // Port 443 can be taken or need extra rights. Listening then fails with a runtime_error, and
    // the test is skipped, not failed.
    portal = std::make_unique<TestPortal>(one_invoice_model(), PortalOptions{.https = true, .host = "127.0.0.2", .port = 443});
  } catch (const std::runtime_error& error) {
    GTEST_SKIP() << "port 443 is not available here: " << error.what();
  }
  EXPECT_EQ(portal->base_url(), "https://127.0.0.2/");
  portal->faults().add("/", {.redirect = Redirect::to(Redirect::Target::ExplicitPort)}, Trigger::only(1));
  PortalClient client(*portal);
  auto answer = client.get("/?a=1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->get_header_value("Location"), "https://127.0.0.2:443/?a=1");
  // The rule names the first request only, so the same address now gives the ordinary page.
  EXPECT_EQ(client.get("/?a=1")->status, 200);
}

// Read raw: the test's HTTP client decodes Location values, which would hide the encoding.
TEST(TestPortalFaults, LeadsARedirectChainThroughAllItsHops) {
  TestPortal portal(one_invoice_model());
  // The chain ends at the address it started from. Without a trigger limited to the first request,
  // the final visit would be redirected again and never reach the PDF.
  portal.faults().add("/auftrag_rechnung.htm", {.redirect = Redirect::chain(4)}, Trigger::only(1));
  const std::string session = signed_in_session(portal);
  const std::string origin = testing::origin_of(portal.base_url());
  std::string target = "/auftrag_rechnung.htm?j=R-1";
  std::vector<std::string> visited;
  // The bound of 10 ends the loop even if the redirects never stop; the count of visited addresses
  // then fails.
  for (int hop = 0; hop < 10; ++hop) {
    const RawResponse answer = raw_get(portal, target, session);
    visited.push_back(target);
    if (!answer.head.starts_with("HTTP/1.1 302 ")) {
      EXPECT_TRUE(answer.body.starts_with("%PDF-"));
      break;
    }
    const std::string location = answer.field("Location");
    // The slash after the origin belongs to the check: without it, port 8080 would also accept an
    // address on port 80801.
    ASSERT_TRUE(location.starts_with(origin + "/")) << location;
    // Cutting the origin off leaves path and query with the leading slash, ready for the request
    // line of raw_get.
    target = location.substr(origin.size());
  }
  // The first address, three intermediate hops and the first address again.
  ASSERT_EQ(visited.size(), 5u);
  EXPECT_EQ(visited.back(), visited.front());
  // Four redirects in all, so the first one leaves three. The destination travels percent-encoded
  // in "to"; its own "?" and "=" would otherwise read as part of the hop's query.
  EXPECT_EQ(visited[1], "/__hop?left=3&to=" + std::string("http%3A%2F%2F127.0.0.1%3A") + std::to_string(portal.port()) +
                            "%2Fauftrag_rechnung.htm%3Fj%3DR-1");
}

TEST(TestPortalFaults, HitsOnlyTheRequestsItsTriggerNames) {
  TestPortal portal(one_invoice_model());
  // For "/" the requests run 1: 200, 2: 503, 3: 200, 4 and 5: 502. The account page requested in
  // between does not move that count.
  portal.faults().add("/", {.status = 503}, Trigger::only(2));
  portal.faults().add("/", {.status = 502}, Trigger::from(4));
  portal.faults().add("/konto_tracking.htm", {.status = 500});  // another route counts apart
  PortalClient client(portal);
  std::vector<int> statuses;
  for (int index = 0; index < 5; ++index) {
    statuses.push_back(client.get("/")->status);
    client.get("/konto_tracking.htm");
  }
  EXPECT_EQ(statuses, (std::vector<int>{200, 503, 200, 502, 502}));
}

TEST(TestPortalFaults, ExpiresTheSessionFromTheNthRequestOn) {
  TestPortal portal(one_invoice_model());
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  // The rule is added after signing in, whose two requests therefore don't count. "*" counts
  // across paths: the third request is only the second to its own path, yet it is the first to
  // find the session expired.
  portal.faults().add("*", {.expire_session = true}, Trigger::from(3));
  std::vector<bool> signed_in;
  for (const char* target : {"/konto_tracking.htm", "/konto_tracking_detail.htm?nId=n1", "/konto_tracking.htm",
                             "/konto_tracking_detail.htm?nId=n1"}) {
    signed_in.push_back(contains(client.get(target)->body, signed_in_marker));
  }
  EXPECT_EQ(signed_in, (std::vector<bool>{true, true, false, false}));
}

TEST(TestPortalFaults, MergesTheRulesThatHitOneRequest) {
  TestPortal portal(one_invoice_model());
  // The session comes first because the "*" rule below would also change the answers to signing
  // in.
  const std::string session = signed_in_session(portal);
  portal.faults().add("*", {.status = 206});
  // The two rules set different fields, and the answer must show both: the status of one and the
  // content type of the other.
  portal.faults().add("/auftrag_rechnung.htm", {.content_type = std::optional<std::string>("application/octet-stream")});
  const RawResponse response = raw_get(portal, "/auftrag_rechnung.htm?j=R-1", session);
  EXPECT_TRUE(response.head.starts_with("HTTP/1.1 206 "));
  EXPECT_TRUE(response.has_field("Content-Type: application/octet-stream"));
}

TEST(TestPortalFaults, DelaysTheHeadAndEveryChunk) {
  TestPortal portal(one_invoice_model());
  const std::string session = signed_in_session(portal);
  // 10,000 bytes in chunks of 2,500 make four chunks, each after its own 50 ms. The first data
  // can't come before 250 ms and the last not before 400 ms.
  portal.faults().add("/auftrag_rechnung.htm",
                      {.head_delay = 200ms, .chunk_delay = 50ms, .chunk_size = 2'500});
  PortalClient client(portal);
  std::vector<std::chrono::steady_clock::time_point> pieces;
  const auto start = std::chrono::steady_clock::now();
  auto result = client.raw().Get("/auftrag_rechnung.htm?j=R-1", {{"Cookie", "PHPSESSID=" + session}},
                                 [&](const char*, std::size_t) {
                                   pieces.push_back(std::chrono::steady_clock::now());
                                   return true;
                                 });
  ASSERT_TRUE(result);
  // The number of callbacks is not fixed, because the client library may hand over data in other
  // portions than the chunks sent. Only the first and last times are compared.
  ASSERT_GE(pieces.size(), 1u);
  // Lower bounds only: the portal may never be faster than its delays.
  EXPECT_GE(pieces.front() - start, 200ms + 50ms);
  EXPECT_GE(pieces.back() - start, 200ms + 4 * 50ms);
}

TEST(TestPortalFaults, StopsWithoutWaitingForADelay) {
  auto portal = std::make_unique<TestPortal>(one_invoice_model());
  portal->faults().add("/", {.head_delay = 10min});
  // The port is copied into the lambda, so the thread never touches the portal that is destroyed
  // while it waits. Its read timeout of 20 minutes exceeds the 10-minute delay, so the client
  // can't be the one to end the wait.
  std::thread waiting([&, port = portal->port()] {
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::minutes(20));
    client.Get("/");
  });
  // Waits until the request is in the log; destroying the portal earlier might happen before the
  // client has even connected.
  while (portal->requests().empty()) {
    std::this_thread::sleep_for(5ms);
  }
  const auto start = std::chrono::steady_clock::now();
  // The portal goes first and the join follows. Joined first, the thread would sit out the full
  // delay.
  portal.reset();
  waiting.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1min);
}

// Answers written past the HTTP library take the TLS session's way too.
TEST(TestPortalFaults, CutsAndBareBodiesWorkOverHttps) {
  TestPortal portal(one_invoice_model(), {.https = true});
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  struct Case {
    const char* name;
    Fault fault;
    // Whether the client library yields an answer at all; for a cut body it reports an error and
    // no response.
    bool complete;
  };
  const Case cases[] = {
      {"no content type", {.content_type = std::optional<std::string>()}, true},
      {"no content type, chunked", {.chunked_encoding = true, .content_type = std::optional<std::string>()}, true},
      {"truncated", {.body_cut = BodyCut{BodyCut::Kind::Truncate, 100}}, false},
      {"reset", {.body_cut = BodyCut{BodyCut::Kind::Reset, 100}}, false},
      {"reset, no content type", {.body_cut = BodyCut{BodyCut::Kind::Reset, 100}, .content_type = std::optional<std::string>()}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    portal.faults().clear();
    portal.faults().add("/auftrag_rechnung.htm", c.fault);
    // A new client for each case keeps a connection broken by the previous case out of this one;
    // only the session is shared.
    PortalClient fresh(portal);
    auto answer = fresh.raw().Get("/auftrag_rechnung.htm?j=R-1", {{"Cookie", "PHPSESSID=" + client.session()}});
    ASSERT_EQ(static_cast<bool>(answer), c.complete);
    if (c.complete) {
      EXPECT_EQ(answer->status, 200);
      EXPECT_FALSE(answer->has_header("Content-Type"));
      // The size holds for the chunked case as well, because the library removes the chunk
      // framing.
      EXPECT_EQ(answer->body.size(), 10'000u);
      EXPECT_TRUE(answer->body.starts_with("%PDF-"));
    }
  }
}

TEST(TestPortalFaults, SurvivesAClientThatGivesUpMidBody) {
  Model model = one_invoice_model();
  // 64 MiB is far more than the client accepts before it stops, so the portal still has most of
  // the body to send when the connection goes away.
  model.accounts[0].orders[0].invoices[0].size = 64ull << 20;
  TestPortal portal(model);
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  std::size_t received = 0;
  auto gave_up = client.raw().Get("/auftrag_rechnung.htm?j=R-1", {{"Cookie", "PHPSESSID=" + client.session()}},
                                  [&](const char*, std::size_t length) {
                                    received += length;
                                    // Returning false cancels the transfer once 100,000 bytes have
                                    // arrived, and the library reports that as a failed request.
                                    return received < 100'000;
                                  });
  EXPECT_FALSE(gave_up);
  // A second client on its own connection shows that the aborted transfer did not take the portal
  // down.
  PortalClient next(portal);
  auto answer = next.get("/");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
}

}  // namespace
}  // namespace tavrell_downloader::test_portal
