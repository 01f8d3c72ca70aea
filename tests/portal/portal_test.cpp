/*
 * Checks the portal's normal behaviour over real HTTP and HTTPS connections: signing in, the order
 * overview, order details, invoice downloads, the request log and certificates, plus the PDF
 * generator and the sample model directly. Small builders turn a list of orders into a model, a
 * portal is started on it, PortalClient signs in and carries the session cookie, and the returned
 * markup is searched for exact fragments. The portal runs inside the test process, so its log, its
 * model and even its memory use can be examined beside the answers.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "portal/pages.hpp"
#include "portal/pdf_body.hpp"
#include "portal/portal_client_for_tests.hpp"
#include "portal/sample_model.hpp"
#include "portal/test_portal.hpp"

namespace tavrell_downloader::test_portal {
namespace {

using namespace std::chrono_literals;
using std::chrono::year_month_day;
using testing::PortalClient;
using testing::signed_in_marker;

constexpr year_month_day day(int y, unsigned m, unsigned d) {
  return std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d);
}

// The e-mail is stored in mixed case on purpose of comparison: the sign-in cases use all-lower and
// all-upper forms, so neither equals the stored text.
Account account_with(std::vector<Order> orders) {
  return {"4711", "Kunde@Example.com", "geheim", std::move(orders)};
}

// Derives the other identifiers from the number, so tests can predict them: order "1" gets job
// number "J-1" and is opened with nId=n1. Without invoices the order has none.
Order order(std::string number, year_month_day date, std::vector<Invoice> invoices = {}) {
  return {number, "J-" + number, date, std::nullopt, "Versendet", "n" + number, std::move(invoices)};
}

Model model_of(std::vector<Order> orders) {
  Model model;
  model.accounts.push_back(account_with(std::move(orders)));
  return model;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Returns the first capture group of each match, in the order of the text, so a pattern needs at
// least one group. The matches don't overlap, and no match gives an empty vector.
std::vector<std::string> all_matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex expression(pattern);
  // A default-constructed iterator marks the end. The iterator refers to the text and the
  // expression, so both have to outlive the loop.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

TEST(TestPortalSignIn, AcceptsCustomerNumberOrEmailWithThePassword) {
  struct Case {
    const char* identifier;
    const char* password;
    bool accepted;
  };
  const Case cases[] = {
      {"4711", "geheim", true},
      {"kunde@example.com", "geheim", true},  // e-mail ignores case
      {"KUNDE@EXAMPLE.COM", "geheim", true},
      {"4711", "Geheim", false},              // password is exact
      {"4711 ", "geheim", false},
      {"0815", "geheim", false},
      {"", "", false},
  };
  TestPortal portal(model_of({}));
  for (const Case& c : cases) {
    // A new client has no session yet, so an accepted sign-in from an earlier case can't make a
    // rejected one look successful.
    PortalClient client(portal);
    auto answer = client.sign_in(c.identifier, c.password);
    ASSERT_TRUE(answer) << c.identifier;
    // A rejection is answered with 200 as well. The outcome is read from the page, where exactly
    // one of the two texts must be present.
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(contains(answer->body, signed_in_marker), c.accepted) << c.identifier;
    EXPECT_EQ(contains(answer->body, pages::rejection_text), !c.accepted) << c.identifier;
    // The answer to the form could claim anything; a further request shows whether the session
    // itself is signed in.
    const std::string account = client.get("/konto_tracking.htm")->body;
    EXPECT_EQ(contains(account, "Meine Bestellungen"), c.accepted) << c.identifier;
  }
}

TEST(TestPortalSignIn, GivesEveryVisitorASessionCookieAndShowsTheLogoutFormWhenSignedIn) {
  TestPortal portal(model_of({}));
  PortalClient client(portal);
  auto start = client.get("/");
  ASSERT_TRUE(start);
  // The cookie comes with the first page, before any credentials, and the later sign-in belongs to
  // that session.
  EXPECT_TRUE(contains(start->get_header_value("Set-Cookie"), "PHPSESSID="));
  EXPECT_TRUE(contains(start->body, R"(name="kundennr")"));
  EXPECT_FALSE(contains(start->body, signed_in_marker));
  auto signed_in = client.sign_in("4711", "geheim");
  EXPECT_TRUE(contains(signed_in->body, R"(<form name="formLogout" method="post" action="/">)"));
  EXPECT_TRUE(contains(signed_in->body, R"(name="DoLogOut" value="1")"));
  EXPECT_TRUE(contains(signed_in->body, R"(name="LogOut" value="Abmelden")"));

  client.post("/", {{"DoLogOut", "1"}, {"LogOut", "Abmelden"}});
  // The client still sends its session cookie after logging out, so the state must have changed on
  // the portal's side.
  EXPECT_FALSE(contains(client.get("/konto_tracking.htm")->body, signed_in_marker));
}

TEST(TestPortalSignIn, AnswersTheFormAsTheModelSays) {
  TestPortal portal(model_of({}));
  // Changes the model of the running portal, so one portal can serve several sign-in behaviours in
  // turn.
  portal.modify_model([](Model& model) { model.login_answer = LoginAnswer::RedirectToAccount; });
  PortalClient redirected(portal);
  auto answer = redirected.sign_in("4711", "geheim");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 302);
  // The client follows no redirects, so the 302 and its relative Location are visible here.
  EXPECT_EQ(answer->get_header_value("Location"), "/konto_tracking.htm");

  portal.modify_model([](Model& model) { model.login_answer = LoginAnswer::Unrecognized; });
  // Starts without the first client's session, which is already signed in and would hide what this
  // sign-in does.
  PortalClient unrecognized(portal);
  answer = unrecognized.sign_in("4711", "geheim");
  EXPECT_FALSE(contains(answer->body, signed_in_marker));
  EXPECT_FALSE(contains(answer->body, pages::rejection_text));
  // Here the sign-in succeeded although its answer showed neither text; only the next page reveals
  // it.
  EXPECT_TRUE(contains(unrecognized.get("/konto_tracking.htm")->body, signed_in_marker));
}

TEST(TestPortalSignIn, ShowsNoPortalPageWithoutASignedInSession) {
  // Order and invoice exist, so what keeps the three pages back is the missing session and not
  // missing data.
  TestPortal portal(model_of({order("1", day(2025, 1, 1), {{"R-1", "1-1"}})}));
  for (const char* target : {"/konto_tracking.htm", "/konto_tracking_detail.htm?nId=n1", "/auftrag_rechnung.htm?j=R-1"}) {
    PortalClient client(portal);
    auto page = client.get(target);
    ASSERT_TRUE(page) << target;
    // The invoice address also answers 200 with an HTML form, so a caller can't take the status as
    // proof that it received a PDF.
    EXPECT_EQ(page->status, 200) << target;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8") << target;
    EXPECT_TRUE(contains(page->body, R"(name="kundenpasswort")")) << target;
    EXPECT_FALSE(contains(page->body, signed_in_marker)) << target;
  }
}

TEST(TestPortalOverview, PagesNewestFirstWithTheLimitAndNextLinksTopAndBottom) {
  // Stored out of order; two orders share a day and keep their model order.
  TestPortal portal(model_of({order("A", day(2024, 5, 1)), order("B", day(2025, 2, 1)), order("C", day(2024, 7, 9)),
                              order("D", day(2025, 2, 1)), order("E", day(2023, 12, 31))}));
  struct Case {
    std::string target;
    std::vector<std::string> orders;
    std::string next;  // empty: the next arrow is disabled
  };
  // Sorted, the orders are B, D, C, A, E. With a limit of 2 the pages hold B D, C A and E, and the
  // last has no next link. Links are compared as they stand in the markup, hence "&amp;". An
  // unusable limit and page 0 give the same result as leaving both out.
  const Case cases[] = {
      {"/konto_tracking.htm?limit=2", {"B", "D"}, "/konto_tracking.htm?page=2&amp;limit=2"},
      {"/konto_tracking.htm?page=2&limit=2", {"C", "A"}, "/konto_tracking.htm?page=3&amp;limit=2"},
      {"/konto_tracking.htm?limit=2&page=3", {"E"}, ""},
      {"/konto_tracking.htm?limit=50", {"B", "D", "C", "A", "E"}, ""},
      {"/konto_tracking.htm", {"B", "D", "C", "A", "E"}, ""},  // default page size 10
      {"/konto_tracking.htm?limit=x&page=0", {"B", "D", "C", "A", "E"}, ""},
  };
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  for (const Case& c : cases) {
    const std::string page = client.get(c.target)->body;
    EXPECT_EQ(all_matches(page, R"(Bestell-Nr\.:</span> <span class="order-value">([^<]*)<)"), c.orders) << c.target;
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote. The optional class lets one pattern find the arrow both enabled and
    // disabled.
    const auto next = all_matches(page, R"re(<a href="([^"]*)"( class="disable-paginate")?><i class="fas fa-chevron-right">)re");
    ASSERT_EQ(next.size(), 2u) << c.target;  // top and bottom
    // A disabled arrow keeps its link element but points to "#", so an empty expectation is
    // translated to that.
    EXPECT_EQ(next[0], c.next.empty() ? "#" : c.next) << c.target;
    EXPECT_EQ(next[1], next[0]) << c.target;
    EXPECT_TRUE(contains(page, "<h1>Meine Bestellungen</h1>")) << c.target;
    EXPECT_TRUE(contains(page, R"(<form id="orderSearchForm" method="post" action="/konto_tracking.htm">)"));
    EXPECT_FALSE(contains(page, "ERGEBNISSE (0)")) << c.target;
  }
}

TEST(TestPortalOverview, RendersEveryFieldOfARow) {
  Order full = order("2025001", day(2025, 3, 4), {});
  full.job_number = "A-25-7";
  // Contains the characters that HTML must escape; unescaped, "<Sommer>" would be taken for a tag.
  full.reference = "Flyer <Sommer> & Co";
  full.status = "In Produktion";
  full.nid = "42";
  TestPortal portal(model_of({full}));
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  const std::string page = client.get("/konto_tracking.htm?limit=50")->body;
  EXPECT_TRUE(contains(page, R"(<span class="order-label">Auftrags-Nr.:</span> <span class="order-value">A-25-7</span>)"));
  // The date is shown day first with leading zeros: 4 March 2025 becomes 04.03.2025.
  EXPECT_TRUE(contains(page, R"(<span class="order-label">Eingangsdatum:</span> <span class="order-value">04.03.2025</span>)"));
  EXPECT_TRUE(contains(page, R"(<span class="order-value">Flyer &lt;Sommer&gt; &amp; Co</span>)"));
  EXPECT_TRUE(contains(page, R"(<div class="col-4"><span class="order-label">Auftragsstatus:</span> <span class="order-value">In Produktion</span>)"));
  EXPECT_TRUE(contains(page, R"(<a href="/konto_tracking_detail.htm?nId=42" title="Auftragsdetails ansehen")"));
}

TEST(TestPortalOverview, ShowsTheExplicitEmptyResultWithoutOrders) {
  TestPortal portal(model_of({}));
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  const std::string page = client.get("/konto_tracking.htm?limit=50")->body;
  EXPECT_TRUE(contains(page, "<h1>ERGEBNISSE (0)</h1>"));
  EXPECT_TRUE(contains(page, "<p>Keine Ergebnisse gefunden! Bitte verwenden sie eine andere Auftragsnummer.</p>"));
  // Even without results the arrows are drawn, in their disabled form, so a reader of the page
  // always finds a next link to examine.
  EXPECT_TRUE(contains(page, R"(<a href="#" class="disable-paginate"><i class="fas fa-chevron-right">)"));
  EXPECT_FALSE(contains(page, "tracking-order-body"));
}

TEST(TestPortalDetail, OffersFinalAndPreliminaryInvoiceButtons) {
  // The first invoice id holds a space and an ampersand to show how it is written inside the
  // onclick attribute: the space stays, the ampersand becomes an entity.
  TestPortal portal(model_of({order("1", day(2025, 1, 1), {{"R 1&2", "1-2"}, {"V-1", "1-3", InvoiceKind::Preliminary}}),
                              order("2", day(2025, 1, 2))}));
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  const std::string both = client.get("/konto_tracking_detail.htm?nId=n1")->body;
  EXPECT_TRUE(contains(both, R"(<div class="order-action-links mt-25">)"));
  EXPECT_TRUE(contains(both, R"html(class="btn remove-hover-effect mb-15 p-0" onclick="showRechnung('R 1&amp;2', '')"><i class="fas fa-envelope-open-text"></i> <span>Rechnung aufrufen</span>)html"));
  EXPECT_TRUE(contains(both, R"html(onclick="showRechnung('V-1', '')"><i class="preliminary-invoice-icon"><img)html"));
  EXPECT_TRUE(contains(both, "<span>vorläufige Rechnung aufrufen</span>"));
  EXPECT_TRUE(contains(both, signed_in_marker));

  // An order without invoices and an nId that doesn't exist both give a signed-in page without
  // buttons, so neither looks like a lost session.
  for (const char* target : {"/konto_tracking_detail.htm?nId=n2", "/konto_tracking_detail.htm?nId=unknown"}) {
    const std::string none = client.get(target)->body;
    EXPECT_TRUE(contains(none, signed_in_marker)) << target;
    EXPECT_FALSE(contains(none, "showRechnung")) << target;
  }
}

TEST(TestPortalInvoice, SendsThePdfWithItsFileName) {
  TestPortal portal(model_of({order("1", day(2025, 1, 1), {{"R-1", "12345-6", InvoiceKind::Final, 100'000}}),
                              order("2", day(2025, 1, 1), {{"R-2", "2-2"}})}));
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  struct Case {
    const char* id;
    const char* filename;
    // For 0 the exact length is not compared, since it depends on the generated text; the
    // Content-Length check below still covers it.
    std::size_t size;  // 0: the natural size, whatever it is
  };
  for (const Case& c : {Case{"R-1", "Rechnung_12345-6.pdf", 100'000}, Case{"R-2", "Rechnung_2-2.pdf", 0}}) {
    auto pdf = client.get(std::string("/auftrag_rechnung.htm?j=") + c.id);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->status, 200);
    EXPECT_EQ(pdf->get_header_value("Content-Type"), "application/pdf");
    EXPECT_EQ(pdf->get_header_value_count("Content-Disposition"), 1u);
    EXPECT_EQ(pdf->get_header_value("Content-Disposition"), fmt::format("attachment; filename=\"{}\"", c.filename));
    EXPECT_TRUE(pdf->body.starts_with("%PDF-"));
    // The end marker must be the last thing even at 100,000 bytes, which shows that the padding
    // lies inside the document and not behind it.
    EXPECT_TRUE(pdf->body.ends_with("%%EOF\n"));
    if (c.size != 0) {
      EXPECT_EQ(pdf->body.size(), c.size);
    }
    EXPECT_EQ(pdf->get_header_value("Content-Length"), std::to_string(pdf->body.size()));
  }
  // With a session an unknown invoice is a 404, while a request without a session gets 200 and the
  // sign-in form.
  EXPECT_EQ(client.get("/auftrag_rechnung.htm?j=R-3")->status, 404);
}

// Offsets inside the document must point at what they name, at any padded size.
TEST(PdfBody, KeepsTheCrossReferencesRightAtEverySize) {
  const std::uint64_t natural = PdfBody("1-2", 0).size();
  for (std::uint64_t size : {std::uint64_t{0}, natural - 1, natural, natural + 1, natural + 63, natural + 64,
                             std::uint64_t{10'000}, std::uint64_t{123'457}}) {
    const PdfBody body("12345-6", size);
    std::string bytes(body.size(), '\0');
    body.read(0, bytes);
    // A request above the natural size must be met to the byte, so 10,000 gives 10,000; any
    // smaller one, including 0, gives the natural size of this invoice number.
    EXPECT_EQ(body.size(), std::max(size, PdfBody("12345-6", 0).size())) << size;
    ASSERT_TRUE(bytes.starts_with("%PDF-1.4\n")) << size;
    const std::size_t startxref = bytes.rfind("startxref\n");
    ASSERT_NE(startxref, std::string::npos);
    // "startxref" and its line end are 10 characters. The number behind it is the byte offset of
    // the table, and stoul stops at the next line end.
    const std::size_t xref = std::stoul(bytes.substr(startxref + 10));
    EXPECT_EQ(bytes.substr(xref, 5), "xref\n") << size;
    // The pattern wants generation 00000 and the letter n, so the table's opening free entry with
    // 65535 and f is left out and five objects give five offsets.
    const auto offsets = all_matches(bytes.substr(xref), R"((\d{10}) 00000 n)");
    ASSERT_EQ(offsets.size(), 5u);
    for (std::size_t index = 0; index < offsets.size(); ++index) {
      // Eight bytes are just enough for "1 0 obj" with its line end, so an offset that is off by a
      // single byte fails.
      EXPECT_EQ(bytes.substr(std::stoul(offsets[index]), 8), fmt::format("{} 0 obj\n", index + 1)) << size;
    }
    EXPECT_TRUE(contains(bytes, "(Rechnung 12345-6) Tj"));
    // Between the header and the first object only comment lines (or a lone line end).
    const std::size_t first_object = bytes.find("1 0 obj\n");
    // The first header line takes bytes 0 to 8. Searching from 9 finds the end of the second one,
    // and the byte after it is where padding, or the first object, begins.
    std::size_t line = bytes.find('\n', 9) + 1;
    for (std::size_t end; line < first_object; line = end + 1) {
      end = bytes.find('\n', line);
      // A line end alone is allowed for padding that leaves just one byte on its last line, with
      // no room for the percent sign.
      EXPECT_TRUE(bytes[line] == '%' || end == line) << size << " at " << line;
    }
    // Walking line by line must land exactly on the first object; padding without a closing line
    // end would swallow the object into a comment.
    EXPECT_EQ(line, first_object) << size;
    // Read in pieces of 7 bytes, whatever the boundaries, it is the same document.
    std::string pieces;
    // Seven does not divide the 64-byte padding lines, so pieces start at changing columns and
    // cross the seams between the parts. The header is 15 bytes long, so the piece at offset 14
    // takes one byte from it and six from what follows.
    for (std::uint64_t offset = 0; offset < body.size(); offset += 7) {
      std::string piece(static_cast<std::size_t>(std::min<std::uint64_t>(7, body.size() - offset)), '\0');
      body.read(offset, piece);
      pieces += piece;
    }
    EXPECT_EQ(pieces, bytes) << size;
  }
}

// Reads the highest resident memory the process has reached, in KiB. It is a high-water mark, so
// freeing memory doesn't lower it and a short peak between two readings still shows. Returns 0
// when the line can't be found.
std::size_t peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      // stoul skips the blanks before the number and stops at the unit behind it.
      return std::stoul(line.substr(6));
    }
  }
  return 0;
}

TEST(TestPortalInvoice, StreamsALargeInvoiceWithoutHoldingIt) {
  constexpr std::uint64_t size = 64ull << 20;
  TestPortal portal(model_of({order("1", day(2025, 1, 1), {{"R-1", "1-1", InvoiceKind::Final, size}})}),
                    {.https = true});
  PortalClient client(portal);
  client.sign_in("4711", "geheim");
  // Taken after signing in, so the cost of the portal, the TLS setup and the first exchanges is
  // already included and the difference is mostly the download.
  const std::size_t peak_before = peak_resident_kib();
  std::uint64_t received = 0;
  std::string head;
  // The callback takes the body piece by piece; a plain get would collect all 64 MiB in the result
  // and spoil the measurement.
  auto result = client.raw().Get("/auftrag_rechnung.htm?j=R-1", {{"Cookie", "PHPSESSID=" + client.session()}},
                                 [&](const char* data, std::size_t length) {
                                   // The first piece may be shorter than five bytes, so the start
                                   // is gathered across pieces until it is complete.
                                   if (head.size() < 5) {
                                     head.append(data, std::min<std::size_t>(length, 5 - head.size()));
                                   }
                                   received += length;
                                   return true;
                                 });
  ASSERT_TRUE(result);
  EXPECT_EQ(received, size);
  EXPECT_EQ(head, "%PDF-");
  // Neither side may have held the 64 MiB body; a few MiB of buffers are fine.
  EXPECT_LT(peak_resident_kib() - peak_before, 16u * 1024);
}

TEST(TestPortalLog, RecordsEveryRequestAndReusesOneConnection) {
  TestPortal portal(model_of({}), {.https = true});
  {
    // Lives in its own block so that its connection is closed before the second client opens
    // another.
    PortalClient client(portal);
    client.sign_in("4711", "geheim");
    client.get("/konto_tracking.htm?limit=50");
    client.get("/konto_tracking.htm?limit=50&page=2");
  }
  PortalClient second(portal);
  second.get("/");

  const auto requests = portal.requests();
  // Two requests for signing in, two for the overview and one from the second client.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(portal.connection_count(), 2u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"GET", "/"}, {"POST", "/"}, {"GET", "/konto_tracking.htm?limit=50"},
      {"GET", "/konto_tracking.htm?limit=50&page=2"}, {"GET", "/"}};
  for (std::size_t index = 0; index < requests.size(); ++index) {
    EXPECT_EQ(requests[index].method, expected[index].first);
    EXPECT_EQ(requests[index].target, expected[index].second);
    EXPECT_EQ(requests[index].sequence, index + 1);
    // The first four share the first client's connection, and the fifth has the second. Ids start
    // at 1, like the sequence numbers.
    EXPECT_EQ(requests[index].connection_id, index < 4 ? 1u : 2u);
    if (index > 0) {
      // Equal times are accepted, since two requests can arrive within one tick of the clock.
      EXPECT_GE(requests[index].arrival, requests[index - 1].arrival);
    }
  }
  EXPECT_EQ(requests[1].form_value("kundennr"), "4711");
  EXPECT_EQ(requests[1].form_value("DoLogin"), "1");
  // The name is given in lower case on purpose of lookup: header names are compared without regard
  // to case.
  EXPECT_EQ(requests[1].header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_TRUE(requests[2].header("Cookie").has_value());
  // This is a GET without a body, so form_value also finds parameters of the query.
  EXPECT_EQ(requests[2].form_value("limit"), "50");
  // Selects by path alone; the two logged targets differ in their queries and both count.
  EXPECT_EQ(portal.requests_to("/konto_tracking.htm").size(), 2u);

  portal.clear_log();
  // Clearing drops the connection count together with the requests, so a test can start counting
  // afresh on a running portal.
  EXPECT_TRUE(portal.requests().empty());
  EXPECT_EQ(portal.connection_count(), 0u);
}

TEST(TestPortalLog, ServesManyRequestsOnOneKeepAliveConnection) {
  TestPortal portal(model_of({}));
  PortalClient client(portal);
  for (int index = 0; index < 20; ++index) {
    ASSERT_TRUE(client.get("/"));
  }
  // A server may close a connection after some number of requests, which would show as a higher
  // count here.
  EXPECT_EQ(portal.connection_count(), 1u);
}

TEST(TestPortal, ServesHttpsWithTheTestCertificateForItsNames) {
  TestPortal portal(model_of({}), {.https = true});
  EXPECT_EQ(portal.base_url(), fmt::format("https://localhost:{}/", portal.port()));
  // Verification compares the certificate with the host in the address, so the one certificate has
  // to be valid for both names under which the portal is reached.
  for (const std::string& base : {portal.base_url(), portal.other_host_base_url()}) {
    httplib::Client client(testing::origin_of(base));
    client.set_ca_cert_path(TestPortal::ca_file().c_str());
    client.enable_server_certificate_verification(true);
    auto answer = client.Get("/");
    ASSERT_TRUE(answer) << base << " " << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
  }
}

TEST(TestPortal, ServesTheUntrustedCertificateOnRequest) {
  TestPortal portal(model_of({}), {.https = true, .certificate = ServerCertificate::Untrusted});
  httplib::Client trusting_test_ca(testing::origin_of(portal.base_url()));
  trusting_test_ca.set_ca_cert_path(TestPortal::ca_file().c_str());
  trusting_test_ca.enable_server_certificate_verification(true);
  // The handshake fails, so there is no HTTP answer at all; the result is empty and has no status
  // to compare.
  EXPECT_FALSE(trusting_test_ca.Get("/"));
}

TEST(TestPortal, SampleModelSpansFourYearsAndMoreThanOnePage) {
  // The date is passed in, so the generated orders don't depend on the day the test runs.
  const Model model = sample_model({.today = day(2026, 12, 15)});
  ASSERT_EQ(model.accounts.size(), 1u);
  const auto orders = orders_newest_first(model.accounts[0]);
  EXPECT_EQ(orders.size(), 80u);
  // The list is newest first, so the last entry is the oldest. From 2023 to 2026 makes four
  // calendar years.
  EXPECT_EQ(orders.back().date.year(), std::chrono::year(2023));
  std::size_t finals = 0;
  std::size_t preliminaries = 0;
  std::size_t without = 0;
  for (const Order& order : orders) {
    EXPECT_LE(order.date, day(2026, 12, 15));
    // The boolean adds 1 for an order without invoices and 0 otherwise.
    without += order.invoices.empty();
    for (const Invoice& invoice : order.invoices) {
      (invoice.kind == InvoiceKind::Final ? finals : preliminaries)++;
      // regex_match must cover the whole text, so digits, one hyphen and digits are all a number
      // may contain.
      EXPECT_TRUE(std::regex_match(invoice.number, std::regex(R"(\d+-\d+)"))) << invoice.number;
    }
  }
  // The sample has to offer each situation a reader of the portal meets: many final invoices, some
  // preliminary ones and orders that have none.
  EXPECT_GT(finals, 50u);
  EXPECT_GT(preliminaries, 0u);
  EXPECT_GT(without, 0u);
}

}  // namespace
}  // namespace tavrell_downloader::test_portal
