// Listing orders and reading detail pages against the test portal over real HTTP.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "portal_fixture.hpp"
#include "portal_pages.hpp"
#include "vendor/invoices/detail_page.hpp"
#include "vendor/orders/list_orders.hpp"

namespace tavrell_downloader::vendor::orders {
namespace {

using namespace std::chrono;
using namespace vendor::testing;
using Variant = VendorError::Variant;

constexpr calendar::Date newest{year{2024}, December, day{31}};

// `count` orders, one a day going back from `newest`, each with one final invoice.
test_portal::Model customer_with_orders(int count) {
  auto model = one_customer();
  for (int i = 0; i < count; ++i) {
    const auto date = calendar::Date{sys_days{newest} - days{i}};
    const auto n = std::to_string(i);
    model.accounts.front().orders.push_back(
        {"B-" + n, "A-" + n, date, std::nullopt, "Versendet", n, {{"R-" + n, "100-" + n}}});
  }
  return model;
}

test_portal::Fault serving(std::string body) {
  test_portal::Fault fault;
  fault.body = std::move(body);
  return fault;
}

calendar::Date days_before_newest(int n) { return calendar::Date{sys_days{newest} - days{n}}; }

struct SignedIn {
  test_portal::ServedPortal portal;
  VendorClient client;

  explicit SignedIn(test_portal::Model model)
      : portal(std::move(model)), client(client_for(portal.base_url(), quick(portal))) {
    EXPECT_TRUE(client.login({"4711", "p\u00e4 ss&=+"}).has_value());
    portal.clear_log();
  }

  static ClientSettings quick(const test_portal::ServedPortal& portal) {
    auto settings = settings_for(portal);
    settings.request_interval = 1ms;
    return settings;
  }

  std::vector<std::string> overview_targets() const {
    std::vector<std::string> targets;
    for (const auto& request : portal.requests_to("/konto_tracking.htm")) targets.push_back(request.target);
    return targets;
  }
};

std::vector<std::string> numbers(const std::vector<Order>& orders) {
  std::vector<std::string> out;
  for (const auto& order : orders) out.push_back(order.order_number);
  return out;
}

TEST(ListOrders, PagesUntilAPageReachesPastTheStart) {
  SignedIn session(customer_with_orders(130));
  const auto orders = list_orders(session.client, {days_before_newest(110), days_before_newest(10)});
  ASSERT_TRUE(orders.has_value()) << orders.error().message();
  EXPECT_EQ(orders->size(), 101u);
  EXPECT_EQ(orders->front().order_number, "B-10");
  EXPECT_EQ(orders->back().order_number, "B-110");
  const auto targets = session.overview_targets();
  ASSERT_EQ(targets.size(), 3u);  // the third page holds B-111, older than the start
  for (const auto& target : targets) EXPECT_NE(target.find("limit=50"), std::string::npos) << target;
}

TEST(ListOrders, ARecentRangeCostsOneRequestEvenWithANextLink) {
  SignedIn session(customer_with_orders(60));
  const auto orders = list_orders(session.client, {days_before_newest(4), newest});
  ASSERT_TRUE(orders.has_value()) << orders.error().message();
  EXPECT_EQ(numbers(*orders), (std::vector<std::string>{"B-0", "B-1", "B-2", "B-3", "B-4"}));
  EXPECT_EQ(session.overview_targets().size(), 1u);
  EXPECT_EQ(session.portal.requests().size(), 1u);
}

TEST(ListOrders, ARangeOfOneDayListsThatDay) {
  auto model = customer_with_orders(5);
  model.accounts.front().orders.push_back(
      {"B-x", "A-x", days_before_newest(2), "Ref", "Versendet", "x", {}});
  SignedIn session(std::move(model));
  const auto orders = list_orders(session.client, {days_before_newest(2), days_before_newest(2)});
  ASSERT_TRUE(orders.has_value()) << orders.error().message();
  EXPECT_EQ(orders->size(), 2u);
  for (const auto& order : *orders) EXPECT_EQ(order.date, days_before_newest(2));
}

TEST(ListOrders, RefusesARangeThatEndsBeforeItStartsWithoutARequest) {
  SignedIn session(customer_with_orders(1));
  const auto orders = list_orders(session.client, {newest, days_before_newest(1)});
  ASSERT_FALSE(orders.has_value());
  EXPECT_EQ(orders.error().variant(), Variant::InvalidDateRange);
  EXPECT_TRUE(session.portal.requests().empty());
}

TEST(ListOrders, EmptyAccountIsTheExplicitEmptyResult) {
  SignedIn session(one_customer());
  const auto orders = list_orders(session.client, {days_before_newest(10), newest});
  ASSERT_TRUE(orders.has_value()) << orders.error().message();
  EXPECT_TRUE(orders->empty());
}

RowFields row_dated(std::string date, std::string number) {
  RowFields row;
  row.date = std::move(date);
  row.order_number = std::move(number);
  return row;
}

TEST(ListOrders, RefusesPagesThatBreakTheOverviewRules) {
  struct Case {
    std::string name;
    std::vector<std::string> pages;  // served in turn for the overview requests
    Variant error;
  };
  const std::string next = next_link("/konto_tracking.htm?page=2");
  const Case cases[] = {
      {"older order above a newer one",
       {overview_page(order_row(row_dated("1.3.2024", "1")) + order_row(row_dated("2.3.2024", "2")))},
       Variant::UnexpectedOrderSequence},
      {"newer order on the next page",
       {overview_page(order_row(row_dated("31.12.2024", "1")) + next),
        overview_page(order_row(row_dated("1.1.2025", "2")))},
       Variant::UnexpectedOrderSequence},
      {"next link back to the first page with another limit",
       {overview_page(order_row(row_dated("31.12.2024", "1")) + next_link("/konto_tracking.htm?limit=10"))},
       Variant::PaginationLoop},
      {"top and bottom next links differ",
       {overview_page(order_row(row_dated("31.12.2024", "1")) + next +
                      next_link("/konto_tracking.htm?page=3"))},
       Variant::UnexpectedResponse},
  };
  for (const auto& c : cases) {
    SignedIn session(customer_with_orders(1));
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      session.portal.faults().add("/konto_tracking.htm", serving(c.pages[i]), test_portal::Trigger::only(i + 1));
    }
    const auto orders = list_orders(session.client, {calendar::Date{year{2020}, January, day{1}}, newest + years{1}});
    ASSERT_FALSE(orders.has_value()) << c.name;
    EXPECT_EQ(orders.error().variant(), c.error) << c.name << ": " << orders.error().message();
  }
}

TEST(ListOrders, IdenticalTopAndBottomNextLinksAreOnePage) {
  SignedIn session(customer_with_orders(1));
  const std::string next = next_link("/konto_tracking.htm?page=2");
  session.portal.faults().add("/konto_tracking.htm",
                              serving(overview_page(order_row(row_dated("31.12.2024", "1")) + next + next)),
                              test_portal::Trigger::only(1));
  session.portal.faults().add("/konto_tracking.htm",
                              serving(overview_page(order_row(row_dated("30.12.2024", "2")))),
                              test_portal::Trigger::only(2));
  const auto orders = list_orders(session.client, {days_before_newest(5), newest});
  ASSERT_TRUE(orders.has_value()) << orders.error().message();
  EXPECT_EQ(numbers(*orders), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(session.overview_targets().back(), "/konto_tracking.htm?page=2&limit=50");
}

TEST(ListOrders, AnExpiredSessionIsAnUnrecognizedPage) {
  SignedIn session(customer_with_orders(3));
  session.portal.expire_sessions();
  const auto orders = list_orders(session.client, {days_before_newest(5), newest});
  ASSERT_FALSE(orders.has_value());
  EXPECT_EQ(orders.error().variant(), Variant::UnexpectedResponse);
}

TEST(DiscoverOrderInvoices, ReadsTheDetailPageOfOneOrder) {
  auto model = customer_with_orders(1);
  auto& order = model.accounts.front().orders.front();
  order.invoices.push_back({"P-0", "", test_portal::InvoiceKind::Preliminary});
  order.invoices.push_back({"R 1&2", "100-2"});
  SignedIn session(std::move(model));
  const auto listed = list_orders(session.client, {newest, newest}).value();
  ASSERT_EQ(listed.size(), 1u);
  const auto invoices = invoices::discover_order_invoices(session.client, listed.front());
  ASSERT_TRUE(invoices.has_value()) << invoices.error().message();
  ASSERT_EQ(invoices->size(), 2u);
  EXPECT_EQ(invoices->at(0).id, "R-0");
  EXPECT_EQ(invoices->at(1).id, "R 1&2");
  EXPECT_EQ(invoices->at(1).url.href(), session.portal.base_url() + "auftrag_rechnung.htm?j=R+1%262");
  EXPECT_EQ(invoices->at(1).order_date, newest);
}

TEST(DiscoverOrderInvoices, WrapsFailuresWithTheOrder) {
  SignedIn session(customer_with_orders(1));
  const auto order = list_orders(session.client, {newest, newest}).value().front();

  test_portal::Fault server_error;
  server_error.status = 500;
  session.portal.faults().add("/konto_tracking_detail.htm", server_error, test_portal::Trigger::only(1));
  const auto failed = invoices::discover_order_invoices(session.client, order);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().variant(), Variant::OrderInvoiceDiscovery);
  EXPECT_EQ(failed.error().kind_name(), "vendor_http_status");
  EXPECT_EQ(failed.error().message(),
            "Could not discover invoices for order B-0 (" + session.portal.base_url() +
                "konto_tracking_detail.htm?nId=0): Tavrell returned HTTP 500 Internal Server Error.");

  auto unsafe = order;
  unsafe.detail_url = web::url::Url::parse("https://evil.example/konto_tracking_detail.htm?nId=0").value();
  session.portal.clear_log();
  const auto refused = invoices::discover_order_invoices(session.client, unsafe);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().variant(), Variant::UnsafeOrderLink);
  EXPECT_TRUE(session.portal.requests().empty());
}

}  // namespace
}  // namespace tavrell_downloader::vendor::orders
