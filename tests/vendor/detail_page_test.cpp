#include "vendor/invoices/detail_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portal_pages.hpp"
#include "vendor/invoices/invoice_url.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

using namespace vendor::testing;
using Variant = VendorError::Variant;

const web::url::Url base = web::url::Url::parse("https://www.tavrell.de/").value();
const calendar::Date order_date{std::chrono::year{2024}, std::chrono::May, std::chrono::day{2}};

std::string final_button(std::string_view id) {
  return invoice_button(final_icon, "Rechnung aufrufen", "showRechnung('" + std::string(id) + "', '')");
}
std::string preliminary_button(std::string_view id) {
  return invoice_button(preliminary_icon, "vorl\u00e4ufige Rechnung aufrufen",
                        "showRechnung('" + std::string(id) + "', '')");
}

TEST(ParseInvoicePage, TellsFinalFromPreliminaryInvoices) {
  struct Case {
    std::string name;
    std::string html;
    std::vector<std::string> ids;  // when no error
    std::optional<Variant> error = std::nullopt;
  };
  const Case cases[] = {
      {"final and preliminary", detail_page(final_button("R-1") + preliminary_button("P-1")), {"R-1"}},
      {"only preliminary", detail_page(preliminary_button("P-1")), {}},
      {"two equal buttons", detail_page(final_button("R-1") + final_button("R-1")), {"R-1", "R-1"}},
      {"caption with extra whitespace",
       detail_page(invoice_button(final_icon, "\n Rechnung \u00a0aufrufen ", "showRechnung('R-2','')")),
       {"R-2"}},
      {"final icon with preliminary caption is preliminary",
       detail_page(invoice_button(std::string(final_icon) + std::string(preliminary_icon),
                                  "vorl\u00e4ufige Rechnung aufrufen", "showRechnung('P', '')")),
       {}},
      {"neither", detail_page("<button class=\"remove-hover-effect mb-15 p-0\">Drucken</button>"), {},
       Variant::MissingInvoiceAction},
      {"buttons nested deeper are not actions",
       detail_page("<div>" + final_button("R-1") + "</div>"), {}, Variant::MissingInvoiceAction},
      {"missing onclick",
       detail_page("<button class=\"remove-hover-effect mb-15 p-0\">" + std::string(final_icon) +
                   "<span>Rechnung aufrufen</span></button>"),
       {}, Variant::MalformedInvoiceAction},
      {"a bad button after a good one ends the page",
       detail_page(final_button("R-1") + invoice_button(final_icon, "Rechnung aufrufen", "showRechnung('R-2', 'x')")),
       {}, Variant::UnsupportedInvoiceSessionArgument},
      {"unrecognized handler",
       detail_page(invoice_button(final_icon, "Rechnung aufrufen", "window.open('x')")), {},
       Variant::UnrecognizedInvoiceAction},
      {"not signed in", "<html><body>" + final_button("R-1") + "</body></html>", {},
       Variant::UnexpectedResponse},
  };
  for (const auto& c : cases) {
    const auto invoices = parse_invoice_page(c.html, base, order_date);
    if (c.error) {
      ASSERT_FALSE(invoices.has_value()) << c.name;
      EXPECT_EQ(invoices.error().variant(), *c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(invoices.has_value()) << c.name << ": " << invoices.error().message();
    std::vector<std::string> ids;
    for (const auto& invoice : *invoices) {
      ids.push_back(invoice.id);
      EXPECT_EQ(invoice.order_date, order_date);
      EXPECT_TRUE(is_safe_invoice_url(invoice, base)) << invoice.url.href();
    }
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor::invoices
