#include "vendor/invoices/invoice_url.hpp"

#include <gtest/gtest.h>

#include <string>

#include "vendor/invoices/date_ranges.hpp"
#include "vendor/invoices/order_discovery_error.hpp"
#include "vendor/orders/list_orders.hpp"
#include "vendor/orders/same_origin.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

using namespace std::chrono;

web::url::Url url(std::string_view text) { return web::url::Url::parse(text).value(); }

const web::url::Url base = url("https://www.tavrell.de/");

TEST(InvoiceUrl, FormEncodesTheIdIntoJ) {
  EXPECT_EQ(invoice_url(base, "R-1001")->href(), "https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001");
  EXPECT_EQ(invoice_url(base, "R 1&2")->href(), "https://www.tavrell.de/auftrag_rechnung.htm?j=R+1%262");
  EXPECT_EQ(invoice_url(base, "\u00e4/#?")->href(),
            "https://www.tavrell.de/auftrag_rechnung.htm?j=%C3%A4%2F%23%3F");
  for (std::string_view bad : {"", "a\tb", "a\\b", "a\u009fb", "a\xff" "b", "a\xc3"}) {
    ASSERT_FALSE(invoice_url(base, bad).has_value()) << bad;
    EXPECT_EQ(invoice_url(base, bad).error().variant(), VendorError::Variant::MalformedInvoiceAction);
  }
}

TEST(IsSafeInvoiceDownloadUrl, AcceptsOnlyThisInvoicesOwnAddress) {
  struct Case {
    std::string url;
    bool safe;
  };
  const Case cases[] = {
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001", true},
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001&", true},
      {"https://www.tavrell.de:443/auftrag_rechnung.htm?j=R-1001", true},
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001&x=1", false},
      {"https://www.tavrell.de/auftrag_rechnung.htm?x=1&j=R-1001", false},
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1002", false},
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001#top", false},
      {"https://www.tavrell.de:8443/auftrag_rechnung.htm?j=R-1001", false},
      {"http://www.tavrell.de/auftrag_rechnung.htm?j=R-1001", false},
      {"https://user:pw@www.tavrell.de/auftrag_rechnung.htm?j=R-1001", false},
      {"https://evil.example/auftrag_rechnung.htm?j=R-1001", false},
      {"https://www.tavrell.de/Auftrag_rechnung.htm?j=R-1001", false},
      {"https://www.tavrell.de/x/../auftrag_rechnung.htm?j=R-1001", true},
      {"https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001&j=R-1001", false},
      {"blob:https://www.tavrell.de/auftrag_rechnung.htm?j=R-1001", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_safe_invoice_download_url(url(c.url), "R-1001", base), c.safe) << c.url;
  }
}

TEST(IsSafeDetailUrl, DetailPathOnThePortalWithoutFragment) {
  EXPECT_TRUE(is_safe_detail_url(url("https://www.tavrell.de/konto_tracking_detail.htm?nId=1&x=2"), base));
  EXPECT_FALSE(is_safe_detail_url(url("https://www.tavrell.de/konto_tracking_detail.htm?nId=1#x"), base));
  EXPECT_FALSE(is_safe_detail_url(url("https://www.tavrell.de/konto_tracking.htm?nId=1"), base));
  EXPECT_FALSE(is_safe_detail_url(url("https://a@www.tavrell.de/konto_tracking_detail.htm"), base));
}

TEST(InvoiceFromId, RebuildsARememberedInvoice) {
  const auto date = calendar::Date{year{2024}, March, day{1}};
  const auto invoice = invoice_from_id(base, "R-7", date);
  ASSERT_TRUE(invoice.has_value());
  EXPECT_EQ(invoice->id, "R-7");
  EXPECT_EQ(invoice->order_date, date);
  EXPECT_TRUE(is_safe_invoice_url(*invoice, base));
  EXPECT_FALSE(invoice_from_id(base, "R\n7", date).has_value());
}

TEST(OrderDiscoveryError, ShowsOnlySafeShortDiagnostics) {
  orders::Order order{std::string(100, '9'), "J", calendar::Date{year{2024}, March, day{1}},
                      std::nullopt, "done",
                      url("https://www.tavrell.de/konto_tracking_detail.htm?a=1&nId=42&b=2#f")};
  const auto error = order_discovery_error(order, base, VendorError::http_status(500));
  EXPECT_EQ(error.message(),
            "Could not discover invoices for order " + std::string(80, '9') +
                "\u2026 (https://www.tavrell.de/konto_tracking_detail.htm?nId=42): "
                "Tavrell returned HTTP 500 Internal Server Error.");
  EXPECT_EQ(error.kind_name(), "vendor_http_status");
  EXPECT_EQ(error.http_status(), 500);

  EXPECT_EQ(diagnostic_order_number("A\nB"), "A\uFFFDB");
  order.detail_url = url("https://www.tavrell.de/konto_tracking_detail.htm?x=%C3%A4");
  EXPECT_EQ(diagnostic_detail_url(order, base).href(),
            "https://www.tavrell.de/konto_tracking_detail.htm");
  order.detail_url = url("https://www.tavrell.de/konto_tracking_detail.htm?nId=a+b%26c&nId=2");
  EXPECT_EQ(diagnostic_detail_url(order, base).href(),
            "https://www.tavrell.de/konto_tracking_detail.htm?nId=a+b%26c");
}

TEST(DateRanges, RecentRangeReachesBackIntoLastYearUntilMarch) {
  const auto range_on = [](int y, unsigned m, unsigned d) {
    return recent_date_range(calendar::Date{year{y}, month{m}, day{d}}).value();
  };
  EXPECT_EQ(range_on(2025, 3, 31), (orders::DateRange{calendar::Date{year{2024}, January, day{1}},
                                                      calendar::Date{year{2025}, March, day{31}}}));
  EXPECT_EQ(range_on(2025, 4, 1), (orders::DateRange{calendar::Date{year{2025}, January, day{1}},
                                                     calendar::Date{year{2025}, April, day{1}}}));
  EXPECT_EQ(range_on(2025, 1, 1).start, (calendar::Date{year{2024}, January, day{1}}));
}

TEST(DateRanges, YearRangeRefusesImpossibleYears) {
  EXPECT_EQ(year_date_range(2024).value(),
            (orders::DateRange{calendar::Date{year{2024}, January, day{1}},
                               calendar::Date{year{2024}, December, day{31}}}));
  for (std::int32_t bad : {0, -5, 32768, 2147483647}) {
    const auto range = year_date_range(bad);
    ASSERT_FALSE(range.has_value()) << bad;
    EXPECT_EQ(range.error().variant(), VendorError::Variant::InvalidYear);
  }
  EXPECT_EQ(year_date_range(0).error().message(), "The requested calendar year 0 is invalid.");
  EXPECT_EQ(year_date_range(-5).error().message(), "The requested calendar year -5 is invalid.");
}

TEST(SetOrdersPerPage, ReplacesEveryLimitAndKeepsTheRestAsWritten) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"https://www.tavrell.de/konto_tracking.htm", "https://www.tavrell.de/konto_tracking.htm?limit=50"},
      {"https://www.tavrell.de/konto_tracking.htm?", "https://www.tavrell.de/konto_tracking.htm?limit=50"},
      {"https://www.tavrell.de/konto_tracking.htm?page=2&limit=10",
       "https://www.tavrell.de/konto_tracking.htm?page=2&limit=50"},
      {"https://www.tavrell.de/konto_tracking.htm?limit=10&limit=20",
       "https://www.tavrell.de/konto_tracking.htm?limit=50"},
      {"https://www.tavrell.de/konto_tracking.htm?a=%41&&limit&limits=3",
       "https://www.tavrell.de/konto_tracking.htm?a=%41&&limits=3&limit=50"},
  };
  for (const auto& c : cases) {
    auto page = url(c.input);
    orders::set_orders_per_page(page);
    EXPECT_EQ(page.href(), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor::invoices

namespace tavrell_downloader::vendor::orders {
namespace {

TEST(IsSameOriginUrl, RequiresTheSchemeHostPortAndNoUserInfo) {
  const auto base = web::url::Url::parse("https://www.tavrell.de/").value();
  struct Case {
    std::string url;
    bool same;
  };
  const Case cases[] = {
      {"https://www.tavrell.de/a?b#c", true},
      {"https://WWW.Tavrell.DE:443/", true},
      {"blob:https://www.tavrell.de/x", false},
      {"http://www.tavrell.de/", false},
      {"https://www.tavrell.de:444/", false},
      {"https://u@www.tavrell.de/", false},
      {"https://:p@www.tavrell.de/", false},
      {"https://www.tavrell.de./", false},
      {"https://tavrell.de/", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_same_origin_url(web::url::Url::parse(c.url).value(), base), c.same) << c.url;
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor::orders
