// Which invoice responses may be read, decided from the head the test portal sends.
#include "vendor/invoices/invoice_response.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "portal_fixture.hpp"
#include "vendor/invoices/invoice_url.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

using namespace vendor::testing;
using Variant = VendorError::Variant;

test_portal::Model customer_with_invoice() {
  auto model = one_customer();
  model.accounts.front().orders.push_back({"B-1", "A-1", calendar::Date{std::chrono::year{2024},
                                                                        std::chrono::May, std::chrono::day{2}},
                                           std::nullopt, "Versendet", "1", {{"R-1", "100-1"}}});
  return model;
}

TEST(AcceptInvoiceResponse, ChecksAddressStatusAndMediaTypeBeforeTheBody) {
  struct Case {
    std::string name;
    test_portal::Fault fault;
    std::optional<Variant> error;  // nullopt: accepted
  };
  const auto content_type = [](std::optional<std::string> value) {
    test_portal::Fault fault;
    fault.content_type = std::move(value);
    return fault;
  };
  const auto status = [](int code) {
    test_portal::Fault fault;
    fault.status = code;
    return fault;
  };
  test_portal::Fault other_invoice;
  other_invoice.redirect = test_portal::Redirect::to_location("/auftrag_rechnung.htm?j=R-2");
  const Case cases[] = {
      {"as sent", {}, std::nullopt},
      {"upper case with a parameter", content_type("Application/PDF; charset=binary"), std::nullopt},
      {"spaces around", content_type(" application/pdf ;"), std::nullopt},
      {"octet stream", content_type("application/octet-stream"), Variant::UnexpectedInvoiceContentType},
      {"pdfx", content_type("application/pdfx"), Variant::UnexpectedInvoiceContentType},
      {"html", content_type("text/html"), Variant::UnexpectedInvoiceContentType},
      {"no content type", content_type(std::nullopt), Variant::UnexpectedInvoiceContentType},
      {"204", status(204), Variant::HttpStatus},
      {"206", status(206), Variant::HttpStatus},
      {"404", status(404), Variant::HttpStatus},
      {"redirect to another invoice", other_invoice, Variant::UnsafeInvoiceLink},
  };
  for (const auto& c : cases) {
    test_portal::ServedPortal portal(customer_with_invoice());
    auto settings = settings_for(portal);
    settings.request_interval = std::chrono::milliseconds(1);
    const auto client = client_for(portal.base_url(), settings);
    ASSERT_TRUE(client.login({"4711", "p\u00e4 ss&=+"}).has_value()) << c.name;
    portal.faults().add("/auftrag_rechnung.htm", c.fault, test_portal::Trigger::only(1));

    const auto invoice = invoice_from_id(client.base_url(), "R-1", calendar::Date{}).value();
    const auto response = client.send_request({.url = invoice.url});
    ASSERT_TRUE(response.has_value()) << c.name << ": " << response.error().message();
    const auto accepted = accept_invoice_response(*response, invoice, client.base_url());
    if (c.error) {
      ASSERT_FALSE(accepted.has_value()) << c.name;
      EXPECT_EQ(accepted.error().variant(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(accepted.has_value()) << c.name << ": " << accepted.error().message();
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor::invoices
