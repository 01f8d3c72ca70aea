#include "discovery/discover.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "downloads/pipeline_fixture.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::discovery {
namespace {

namespace fs = std::filesystem;
using namespace downloads::testing;
using state::DownloadMode;
using state::OrderInvoiceRecord;
using test_portal::BodyCut;
using test_portal::Fault;
using test_portal::InvoiceKind;
using test_portal::ServedPortal;
using test_portal::Trigger;
using vendor::VendorError;

constexpr const char* detail_route = "/konto_tracking_detail.htm";
const vendor::orders::DateRange year_2024{calendar::Date{std::chrono::year{2024}, std::chrono::January, std::chrono::day{1}},
                                          calendar::Date{std::chrono::year{2024}, std::chrono::December, std::chrono::day{31}}};

calendar::Date may(unsigned day) { return {std::chrono::year{2024}, std::chrono::May, std::chrono::day{day}}; }

// Order n is dated May 30 - n, so the overview lists the orders in the order given.
test_portal::Order order(int n, std::vector<test_portal::Invoice> invoices, std::string nid = {}) {
  return {"2024-" + std::to_string(n), "A-" + std::to_string(n), may(30 - static_cast<unsigned>(n)), std::nullopt,
          "Versendet", nid.empty() ? std::to_string(n) : nid, std::move(invoices)};
}

test_portal::Invoice final_invoice(const std::string& id) { return {id, "100-" + id.substr(2), InvoiceKind::Final}; }
test_portal::Invoice preliminary_invoice(const std::string& id) { return {id, "200-1", InvoiceKind::Preliminary}; }

test_portal::Model model_of(std::vector<test_portal::Order> orders) {
  test_portal::Model model;
  model.accounts.push_back(customer_account());
  model.accounts[0].orders = std::move(orders);
  return model;
}

std::vector<std::string> ids_of(const std::vector<vendor::invoices::Invoice>& invoices) {
  std::vector<std::string> ids;
  for (const auto& invoice : invoices) ids.push_back(invoice.id);
  return ids;
}

std::vector<std::string> kinds_of(const std::vector<DiscoveryWarning>& warnings) {
  std::vector<std::string> kinds;
  for (const auto& warning : warnings) kinds.emplace_back(warning.error.kind_name());
  return kinds;
}

class Discover : public ::testing::Test {
 protected:
  explicit Discover(std::vector<test_portal::Order> orders = {}) : portal(model_of(std::move(orders))) {}

  std::expected<DiscoveryReport, DiscoveryError> run(DownloadMode mode) {
    events.clear();
    portal.clear_log();
    return discover(client, folders.paths, state, year_2024, mode, [&](DiscoveryEvent event) { events.push_back(event); });
  }

  std::size_t detail_requests() const { return portal.requests_to(detail_route).size(); }

  void record_downloaded(const std::vector<std::string>& ids) {
    for (const auto& id : ids) ASSERT_TRUE(state.record_downloaded(folders.paths, id, {may(1), id + ".pdf"}));
  }

  // The history on disk must always equal the one in memory.
  void TearDown() override {
    const auto reloaded = state::DownloadState::load(folders.paths);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(*reloaded, state);
  }

  ServedPortal portal;
  vendor::VendorClient client = signed_in_client(portal);
  Folders folders;
  state::DownloadState state;
  std::vector<DiscoveryEvent> events;
};

TEST_F(Discover, NoOrdersGiveAnEmptyReportAndWriteNothing) {
  const auto report = run(DownloadMode::NewOnly);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_TRUE(report->invoices.empty());
  EXPECT_TRUE(report->warnings.empty());
  EXPECT_EQ(report->cached_orders, 0u);
  EXPECT_EQ(events, (std::vector<DiscoveryEvent>{ListingOrders{}, OrderProgress{0, 0}}));
  EXPECT_FALSE(fs::exists(folders.paths.state_file()));
}

class DiscoverFourOrders : public Discover {
 protected:
  DiscoverFourOrders()
      : Discover({order(1, {final_invoice("RE1")}),
                  order(2, {final_invoice("RE2"), preliminary_invoice("VR2"), final_invoice("RE3")}),
                  order(3, {preliminary_invoice("VR3")}), order(4, {})}) {}
};

TEST_F(DiscoverFourOrders, ReadsEveryPageOnceThenAnswersUnchangedDownloadedOrdersFromTheCache) {
  const auto first = run(DownloadMode::NewOnly);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(ids_of(first->invoices), (std::vector<std::string>{"RE1", "RE2", "RE3"}));
  EXPECT_EQ(kinds_of(first->warnings), std::vector<std::string>{"missing_invoice_action"});
  EXPECT_EQ(first->cached_orders, 0u);
  EXPECT_EQ(detail_requests(), 4u);
  EXPECT_EQ(events, (std::vector<DiscoveryEvent>{ListingOrders{}, OrderProgress{0, 4}, OrderProgress{1, 4},
                                                 OrderProgress{2, 4}, OrderProgress{3, 4}, OrderProgress{4, 4}}));
  EXPECT_EQ(state.discovered_order_invoices(),
            (state::DiscoveredOrderInvoices{{"nId:1", {may(29), "Versendet", {"RE1"}}},
                                            {"nId:2", {may(28), "Versendet", {"RE2", "RE3"}}}}));

  // Not yet downloaded: the cache may not answer.
  ASSERT_TRUE(run(DownloadMode::NewOnly));
  EXPECT_EQ(detail_requests(), 4u);

  record_downloaded({"RE1", "RE2", "RE3"});
  const auto cached = run(DownloadMode::NewOnly);
  ASSERT_TRUE(cached);
  EXPECT_EQ(ids_of(cached->invoices), (std::vector<std::string>{"RE1", "RE2", "RE3"}));
  EXPECT_EQ(cached->cached_orders, 2u);
  EXPECT_EQ(detail_requests(), 2u);

  // A changed status makes the page worth reading again.
  portal.modify_model([](test_portal::Model& model) { model.accounts[0].orders[0].status = "Storniert"; });
  ASSERT_TRUE(run(DownloadMode::NewOnly));
  EXPECT_EQ(detail_requests(), 3u);
  EXPECT_EQ(state.discovered_order_invoices().at("nId:1").status, "Storniert");
}

TEST_F(DiscoverFourOrders, RedownloadReadsEveryPageAndRefreshesTheCache) {
  ASSERT_TRUE(run(DownloadMode::NewOnly));
  record_downloaded({"RE1", "RE2", "RE3"});
  // A new invoice on an unchanged order is seen only by reading the page.
  portal.modify_model([](test_portal::Model& model) { model.accounts[0].orders[1].invoices.push_back(final_invoice("RE4")); });

  const auto report = run(DownloadMode::Redownload);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->cached_orders, 0u);
  EXPECT_EQ(detail_requests(), 4u);
  EXPECT_EQ(ids_of(report->invoices), (std::vector<std::string>{"RE1", "RE2", "RE3", "RE4"}));
  EXPECT_EQ(state.discovered_order_invoices().at("nId:2").invoice_ids,
            (std::vector<std::string>{"RE2", "RE3", "RE4"}));
}

TEST_F(DiscoverFourOrders, AnOrderWithoutInvoicesOrWithAWarningLeavesTheCache) {
  ASSERT_TRUE(state.persist_order_cache_updates(folders.paths, {{"nId:3", OrderInvoiceRecord{may(27), "Versendet", {"X"}}},
                                                                {"nId:4", OrderInvoiceRecord{may(26), "Versendet", {"Y"}}}}));
  ASSERT_TRUE(run(DownloadMode::NewOnly));
  EXPECT_FALSE(state.discovered_order_invoices().contains("nId:3"));
  EXPECT_FALSE(state.discovered_order_invoices().contains("nId:4"));
}

TEST_F(DiscoverFourOrders, ACacheThatCannotBeSavedFailsTheWholeDiscovery) {
  tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");
  const auto report = run(DownloadMode::NewOnly);
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().failure.kind(), DiscoveryFailure::Kind::CacheSave);
  EXPECT_EQ(report.error().message(),
            "Could not save the discovered invoice links: Could not create the application data directory.");
  EXPECT_EQ(report.error().warnings.size(), 1u);
  fs::remove(folders.paths.data_dir());
}

class DiscoverSixOrders : public Discover {
 protected:
  DiscoverSixOrders()
      : Discover({order(1, {final_invoice("RE1")}), order(2, {}), order(3, {final_invoice("RE3")}),
                  order(4, {preliminary_invoice("VR4")}), order(5, {final_invoice("RE5")}),
                  order(6, {final_invoice("RE6")})}) {}
};

TEST_F(DiscoverSixOrders, ANetworkFailureOnTheFifthOrderSavesWhatTheFirstFourTaught) {
  ASSERT_TRUE(state.persist_order_cache_updates(folders.paths, {{"nId:4", OrderInvoiceRecord{may(26), "Versendet", {"X"}}}}));
  portal.faults().add(detail_route, Fault{.body_cut = BodyCut{BodyCut::Kind::Reset, 10}}, Trigger::only(5));

  const auto report = run(DownloadMode::NewOnly);

  ASSERT_FALSE(report);
  const auto& failure = report.error().failure;
  EXPECT_EQ(failure.kind(), DiscoveryFailure::Kind::Vendor);
  ASSERT_NE(failure.vendor_error(), nullptr);
  EXPECT_EQ(failure.vendor_error()->variant(), VendorError::Variant::OrderInvoiceDiscovery);
  ASSERT_NE(failure.underlying_vendor_error(), nullptr);
  EXPECT_EQ(failure.underlying_vendor_error()->variant(), VendorError::Variant::Network);
  EXPECT_EQ(report.error().message(), failure.vendor_error()->message());
  EXPECT_EQ(kinds_of(report.error().warnings), std::vector<std::string>{"missing_invoice_action"});
  EXPECT_EQ(state.discovered_order_invoices(),
            (state::DiscoveredOrderInvoices{{"nId:1", {may(29), "Versendet", {"RE1"}}},
                                            {"nId:3", {may(27), "Versendet", {"RE3"}}}}));
  EXPECT_EQ(events.back(), (DiscoveryEvent{OrderProgress{4, 6}}));
  EXPECT_EQ(detail_requests(), 5u);
}

TEST_F(DiscoverSixOrders, AStopWithACacheThatCannotBeSavedReportsBoth) {
  portal.faults().add(detail_route, Fault{.status = 500}, Trigger::only(3));
  tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");

  const auto report = run(DownloadMode::NewOnly);

  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().failure.kind(), DiscoveryFailure::Kind::VendorAndCacheSave);
  EXPECT_EQ(report.error().message(),
            "Invoice discovery failed (" + report.error().failure.vendor_error()->message() +
                "), and the updated invoice-link cache could not be saved: "
                "Could not create the application data directory.");
  EXPECT_EQ(report.error().failure.vendor_error()->http_status(), 500);
  fs::remove(folders.paths.data_dir());
}

class DiscoverSharedInvoice : public Discover {
 protected:
  DiscoverSharedInvoice()
      : Discover({order(1, {final_invoice("RE7")}), order(2, {final_invoice("RE8"), final_invoice("RE7")})}) {}
};

TEST_F(DiscoverSharedInvoice, ListsAnInvoiceOnceWhereItWasFirstFoundAndCachesItUnderBothOrders) {
  const auto report = run(DownloadMode::NewOnly);
  ASSERT_TRUE(report);
  EXPECT_EQ(ids_of(report->invoices), (std::vector<std::string>{"RE7", "RE8"}));
  EXPECT_EQ(report->invoices[0].order_date, may(29));
  EXPECT_EQ(state.discovered_order_invoices().at("nId:1").invoice_ids, std::vector<std::string>{"RE7"});
  EXPECT_EQ(state.discovered_order_invoices().at("nId:2").invoice_ids, (std::vector<std::string>{"RE8", "RE7"}));

  record_downloaded({"RE7", "RE8"});
  const auto cached = run(DownloadMode::NewOnly);
  ASSERT_TRUE(cached);
  EXPECT_EQ(ids_of(cached->invoices), (std::vector<std::string>{"RE7", "RE8"}));
  EXPECT_EQ(detail_requests(), 0u);
}

class DiscoverUnsafeLink : public Discover {
 protected:
  DiscoverUnsafeLink() : Discover({order(1, {final_invoice("RE1")}), order(2, {final_invoice("RE2")}, "2#top")}) {}
};

TEST_F(DiscoverUnsafeLink, StopsAtADetailLinkThatFailsTheSafetyCheck) {
  const auto report = run(DownloadMode::NewOnly);
  ASSERT_FALSE(report);
  ASSERT_NE(report.error().failure.vendor_error(), nullptr);
  EXPECT_EQ(report.error().failure.vendor_error()->variant(), VendorError::Variant::UnsafeOrderLink);
  EXPECT_EQ(report.error().failure.underlying_vendor_error(), nullptr);
  EXPECT_EQ(detail_requests(), 1u);
  EXPECT_TRUE(state.discovered_order_invoices().contains("nId:1"));
}

class DiscoverCachedOrder : public Discover {
 protected:
  DiscoverCachedOrder() : Discover({order(1, {final_invoice("RE1")})}) {}
};

TEST_F(DiscoverCachedOrder, StopsAtACachedIdThatBreaksTheIdRule) {
  ASSERT_TRUE(state.persist_order_cache_updates(folders.paths, {{"nId:1", OrderInvoiceRecord{may(29), "Versendet", {"bad\\id"}}}}));
  record_downloaded({"bad\\id"});

  const auto report = run(DownloadMode::NewOnly);

  ASSERT_FALSE(report);
  ASSERT_NE(report.error().failure.vendor_error(), nullptr);
  EXPECT_EQ(report.error().failure.vendor_error()->variant(), VendorError::Variant::MalformedInvoiceAction);
  EXPECT_EQ(detail_requests(), 0u);
}

}  // namespace
}  // namespace tavrell_downloader::discovery
