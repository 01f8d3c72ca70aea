// The portal service's messages: what a Windows test sends must reach the portal as it was
// meant, bytes and absent values included, and what the portal recorded must come back whole.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "portal/wire.hpp"

namespace tavrell_downloader::test_portal {
namespace {

using namespace std::chrono_literals;

// Bytes that are not UTF-8, and a NUL, as page bodies and request bodies may hold.
const std::string raw_bytes("a\0b\xff\xfe\xc3(", 7);

// The values are ones a careless encoding would bend: an umlaut and form characters in the
// password, a leap day, raw bytes inside a text, and a size of 5'000'000'000, which does not fit
// in 32 bits.
Model model_with_every_field() {
  Model model;
  model.accounts.push_back({"4711", "kunde@example.com", "p\u00e4 ss&=+", {}});
  model.accounts[0].orders.push_back(
      {"A-1", "J-1", std::chrono::year(2024) / 2 / 29, "Ref " + raw_bytes, "Versendet", "17",
       {{"9", "24001-1", InvoiceKind::Preliminary, 5'000'000'000}, {"10", "24001-2", InvoiceKind::Final, 0}}});
  // An absent value next to empty strings: nullopt must not come back as an empty text, nor an
  // empty text as nullopt.
  model.accounts[0].orders.push_back({"A-2", "J-2", std::chrono::year(2023) / 12 / 31, std::nullopt, "", "", {}});
  model.login_answer = LoginAnswer::Unrecognized;
  model.default_page_size = 25;
  model.fixed_page_size = 3;
  return model;
}

TEST(PortalWire, ModelsAndOptionsArriveAsSent) {
  const Model model = model_with_every_field();
  const PortalOptions options{.https = true, .host = "127.0.0.2", .port = 4433,
                              .certificate = ServerCertificate::Untrusted, .threads = 2, .keep_alive_seconds = 0,
                              .idle_close = IdleClose::WithoutCloseNotify};
  EXPECT_EQ(wire::decode_model(wire::encode(model)), model);
  // A model without accounts is a valid message too, not a failed read.
  EXPECT_EQ(wire::decode_model(wire::encode(Model{})), Model{});

  // Both parts travel in one message here, so neither may take up bytes of the other.
  const wire::NewPortal portal = wire::decode_new_portal(wire::encode(wire::NewPortal{model, options}));
  EXPECT_EQ(portal.model, model);
  EXPECT_EQ(portal.options, options);
}

TEST(PortalWire, FaultRulesArriveAsSent) {
  Fault every_switch;
  every_switch.status = 503;
  every_switch.head_delay = 1500ms;
  every_switch.chunk_delay = 20ms;
  every_switch.chunk_size = 7;
  every_switch.chunked_encoding = true;
  every_switch.redirect = Redirect::to_location("https://elsewhere.example/x");
  every_switch.body_cut = BodyCut{BodyCut::Kind::Reset, 1024};
  every_switch.content_type = std::optional<std::string>("application/pdf");
  every_switch.content_disposition = std::vector<std::string>{"attachment; filename=\"a.pdf\"", "inline"};
  every_switch.latin1_charset = "iso-8859-1";
  every_switch.body = raw_bytes;
  every_switch.expire_session = true;
  every_switch.endless_body = true;
  // Two headers of the same name must stay two, in this order; carrying them as a map by name
  // would drop one.
  every_switch.extra_headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}};

  // The outer optional says whether the fault touches the header, the inner value what it becomes.
  // An empty inner value must therefore stay distinct from the untouched header of Fault{} below.
  Fault removed_headers;
  removed_headers.content_type = std::optional<std::string>();  // removed, not left alone
  removed_headers.content_disposition = std::vector<std::string>{};

  const struct Case {
    const char* name;
    wire::FaultRule rule;
  } cases[] = {
      {"every switch", {"/auftrag_rechnung.htm", every_switch, Trigger::only(3)}},
      {"headers removed", {"*", removed_headers, Trigger::from(2)}},
      {"no switch", {"/", Fault{}, Trigger::every()}},
  };
  // The parts are compared one by one so that a failure names the part as well as the case.
  for (const Case& c : cases) {
    const wire::FaultRule received = wire::decode_fault_rule(wire::encode(c.rule));
    EXPECT_EQ(received.route, c.rule.route) << c.name;
    EXPECT_EQ(received.fault, c.rule.fault) << c.name;
    EXPECT_EQ(received.trigger, c.rule.trigger) << c.name;
  }
}

TEST(PortalWire, RecordedRequestsComeBackWhole) {
  RecordedRequest request;
  request.sequence = 12;
  request.connection_id = 3;
  // About 123.457 seconds, exact to the nanosecond: rounding to milliseconds would change the
  // value, and the count does not fit in 32 bits.
  request.arrival = std::chrono::steady_clock::time_point(123'456'789'012ns);
  request.method = "POST";
  request.target = "/?a=%FF";
  request.path = "/";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}, {"Cookie", "PHPSESSID=x"}};
  request.body = raw_bytes;
  // A default request after a full one shows that nothing of the first leaks into the second.
  const std::vector<RecordedRequest> requests{request, RecordedRequest{}};

  EXPECT_EQ(wire::decode_requests(wire::encode(requests)), requests);
  EXPECT_EQ(wire::decode_number(wire::encode_number(-42)), -42);
}

TEST(PortalWire, RefusesWhatTheEncoderDidNotWrite) {
  const std::string model = wire::encode(Model{});
  // Four ways to be wrong: nothing at all, one stray byte, a model one byte short, and a complete
  // message of another kind. Each must throw instead of yielding a half-filled model.
  for (const std::string& bytes : {std::string(), std::string("\xff"), model.substr(0, model.size() - 1),
                                   wire::encode_number(7)}) {
    EXPECT_THROW(wire::decode_model(bytes), std::runtime_error) << testing::PrintToString(bytes);
  }
}

}  // namespace
}  // namespace tavrell_downloader::test_portal
