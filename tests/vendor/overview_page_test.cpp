#include "vendor/orders/overview_page.hpp"

#include <gtest/gtest.h>

#include <string>

#include "portal_pages.hpp"
#include "vendor/orders/order_row.hpp"
#include "web/html/select.hpp"

namespace tavrell_downloader::vendor::orders {
namespace {

using namespace vendor::testing;
using Variant = VendorError::Variant;

const web::url::Url base = web::url::Url::parse("https://www.tavrell.de/").value();
const web::url::Url first_page = web::url::Url::parse("https://www.tavrell.de/konto_tracking.htm?limit=50").value();

std::expected<OrderPage, VendorError> parse(const std::string& html) {
  return parse_order_page(html, first_page, base);
}

TEST(ParseOrderPage, ReadsRowsAndTheNextLink) {
  RowFields second;
  second.order_number = "B-2";
  second.reference = "";
  second.date = "1.2.2024";
  const auto page = parse(overview_page(order_row({}) + order_row(second) +
                                        next_link("konto_tracking.htm?page=2") +
                                        next_link("/konto_tracking.htm?page=2")));
  ASSERT_TRUE(page.has_value()) << page.error().message();
  ASSERT_EQ(page->orders.size(), 2u);
  const auto& order = page->orders.front();
  EXPECT_EQ(order.order_number, "B-1");
  EXPECT_EQ(order.job_number, "A-1");
  EXPECT_EQ(order.date, (calendar::Date{std::chrono::year{2024}, std::chrono::March, std::chrono::day{1}}));
  EXPECT_EQ(order.reference, "Flyer");
  EXPECT_EQ(order.status, "Versendet");
  EXPECT_EQ(order.detail_url.href(), "https://www.tavrell.de/konto_tracking_detail.htm?nId=1");
  EXPECT_EQ(page->orders.back().reference, std::nullopt);
  ASSERT_TRUE(page->next.has_value());
  EXPECT_EQ(page->next->href(), "https://www.tavrell.de/konto_tracking.htm?page=2");
}

TEST(ParseOrderPage, RefusesWhatItDoesNotUnderstand) {
  struct Case {
    std::string name;
    std::string html;
    Variant error;
  };
  RowFields other_host;
  other_host.detail_href = "https://evil.example/konto_tracking_detail.htm?nId=1";
  RowFields wrong_path;
  wrong_path.detail_href = "/konto_tracking.htm?nId=1";
  RowFields bad_date;
  bad_date.date = "31.02.2024";
  RowFields iso_date;
  iso_date.date = "2024-03-01";
  RowFields no_status;
  no_status.status = " ";
  const Case cases[] = {
      {"not signed in", "<html><body><div class=\"tracking-order-container\"></div></body></html>",
       Variant::UnexpectedResponse},
      {"not the overview", signed_in_page("<p>Willkommen</p>"), Variant::UnexpectedResponse},
      {"empty without the empty-result block", overview_page(""), Variant::UnexpectedResponse},
      {"empty result with an enabled next arrow",
       overview_page(next_link("/konto_tracking.htm?page=2"), empty_result_block()),
       Variant::UnexpectedResponse},
      {"two different next links",
       overview_page(order_row({}) + next_link("/konto_tracking.htm?page=2") +
                     next_link("/konto_tracking.htm?page=3")),
       Variant::UnexpectedResponse},
      {"next link with a fragment",
       overview_page(order_row({}) + next_link("/konto_tracking.htm?page=2#top")),
       Variant::UnsafeOrderLink},
      {"next link to another host",
       overview_page(order_row({}) + next_link("https://evil.example/konto_tracking.htm?page=2")),
       Variant::UnsafeOrderLink},
      {"next link with user info",
       overview_page(order_row({}) + next_link("https://me@www.tavrell.de/konto_tracking.htm")),
       Variant::UnsafeOrderLink},
      {"next link protocol-relative",
       overview_page(order_row({}) + next_link("//evil.example/konto_tracking.htm")),
       Variant::UnsafeOrderLink},
      {"next link to javascript",
       overview_page(order_row({}) + next_link("javascript:alert(1)")), Variant::UnsafeOrderLink},
      {"next link with backslashes",
       overview_page(order_row({}) + next_link("\\\\evil.example\\konto_tracking.htm")),
       Variant::UnsafeOrderLink},
      {"unresolvable next link", overview_page(order_row({}) + next_link("https://[::1")),
       Variant::UnsafeOrderLink},
      {"detail link to another host", overview_page(order_row(other_host)), Variant::UnsafeOrderLink},
      {"detail link to another path", overview_page(order_row(wrong_path)), Variant::UnsafeOrderLink},
      {"impossible date", overview_page(order_row(bad_date)), Variant::MalformedOrder},
      {"ISO date", overview_page(order_row(iso_date)), Variant::MalformedOrder},
      {"empty status", overview_page(order_row(no_status)), Variant::MalformedOrder},
  };
  for (const auto& c : cases) {
    const auto page = parse(c.html);
    ASSERT_FALSE(page.has_value()) << c.name;
    EXPECT_EQ(page.error().variant(), c.error) << c.name << ": " << page.error().message();
  }
}

TEST(ParseOrderPage, IgnoresLinksThatAreNotANextPage) {
  const auto page = parse(overview_page(
      order_row({}) + next_link("/konto_tracking.htm?page=2", "disable-paginate") + next_link("#") +
      "<div class=\"tracking-order-pagination\"><ul class=\"pagination\"><li>"
      "<a href=\"/konto_tracking.htm?page=9\">9</a></li></ul></div>"));
  ASSERT_TRUE(page.has_value()) << page.error().message();
  EXPECT_FALSE(page->next.has_value());
}

TEST(ParseOrderPage, AcceptsTheExplicitEmptyResult) {
  const auto page = parse(overview_page("", empty_result_block()));
  ASSERT_TRUE(page.has_value()) << page.error().message();
  EXPECT_TRUE(page->orders.empty());
  EXPECT_FALSE(page->next.has_value());
  // The block counts only beside the filter, with its heading and text as direct children.
  EXPECT_FALSE(parse(overview_page("<div class=\"mt-20\"><div>" + empty_result_block() + "</div></div>"))
                   .has_value());
}

TEST(ParseOrder, ReadsLabelsAsThePortalWritesThem) {
  struct Case {
    std::string name;
    std::string row_html;
    std::optional<std::string> order_number;  // nullopt: MalformedOrder
  };
  const auto row = [](std::string pairs) {
    return "<div class=\"tracking-order-body\"><div class=\"order-label-value-container\">" + pairs +
           pair("Auftrags-Nr.", "A") + pair("Eingangsdatum", "1.1.2024") +
           "</div><div class=\"tracking-order-items\"><div class=\"col-4\"><span "
           "class=\"order-label\">Auftragsstatus</span><span class=\"order-value\">ok</span></div></div>"
           "<div class=\"order-action-links\"><a title=\"Auftragsdetails ansehen\" "
           "href=\"/konto_tracking_detail.htm?nId=1\"></a></div></div>";
  };
  const Case cases[] = {
      {"colon", row(pair("Bestell-Nr.:", "1")), "1"},
      {"space and colon", row(pair("Bestell-Nr. :", "1")), "1"},
      {"two colons", row(pair("Bestell-Nr.::", "1")), "1"},
      {"first value empty", row(pair("Bestell-Nr.", "") + pair("Bestell-Nr.", "2")), "2"},
      {"value with inner whitespace", row(pair("Bestell-Nr.", " 1 \n\u00a0 2 ")), "1 2"},
      {"label split over two text nodes", row(pair("Bestell-<b>Nr.</b>", "1")), std::nullopt},
      {"missing", row(""), std::nullopt},
  };
  for (const auto& c : cases) {
    const auto document = web::html::Document::parse(c.row_html);
    const auto row_element =
        web::html::select_first(document, web::html::Selector::compile(".tracking-order-body").value());
    ASSERT_TRUE(row_element.has_value()) << c.name;
    const auto order = parse_order(*row_element, base);
    if (c.order_number) {
      ASSERT_TRUE(order.has_value()) << c.name << ": " << order.error().message();
      EXPECT_EQ(order->order_number, *c.order_number) << c.name;
    } else {
      ASSERT_FALSE(order.has_value()) << c.name;
      EXPECT_EQ(order.error().message(), "An order is missing or has an invalid order number.") << c.name;
    }
  }
}

TEST(ParseOrder, OnlyTheFirstStatusColumnCounts) {
  const std::string html =
      "<div class=\"tracking-order-body\"><div class=\"order-label-value-container\">" +
      pair("Bestell-Nr.", "1") + pair("Auftrags-Nr.", "A") + pair("Eingangsdatum", "1.1.2024") +
      "</div><div class=\"tracking-order-items\">"
      "<div class=\"col-4\"><span class=\"order-label\">Menge</span><span class=\"order-value\">5</span></div>"
      "<div class=\"col-4\"><span class=\"order-label\">Auftragsstatus</span><span class=\"order-value\"></span></div>"
      "<div class=\"col-4\"><span class=\"order-label\">Auftragsstatus</span><span class=\"order-value\">ok</span></div>"
      "</div><div class=\"order-action-links\"><a title=\"Auftragsdetails ansehen\" "
      "href=\"/konto_tracking_detail.htm?nId=1\"></a></div></div>";
  const auto document = web::html::Document::parse(html);
  const auto row = web::html::select_first(
      document, web::html::Selector::compile(".tracking-order-body").value());
  const auto order = parse_order(*row, base);
  ASSERT_FALSE(order.has_value());
  EXPECT_EQ(order.error().message(), "An order is missing or has an invalid status.");
}

}  // namespace
}  // namespace tavrell_downloader::vendor::orders
