#include "batch/run_download_plan.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "downloads/pipeline_fixture.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tavrell_downloader::batch {
namespace {

namespace fs = std::filesystem;
using namespace downloads::testing;
using state::DownloadMode;
using test_portal::Fault;
using test_portal::ServedPortal;
using test_portal::Trigger;
using vendor::invoices::Invoice;

constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr calendar::Date order_date{std::chrono::year{2024}, std::chrono::month{5}, std::chrono::day{2}};

std::vector<std::string> ids_of(const std::vector<Invoice>& invoices) {
  std::vector<std::string> ids;
  for (const auto& invoice : invoices) ids.push_back(invoice.id);
  return ids;
}

Invoice invoice_with_id(const std::string& id) {
  return {id, web::url::Url::parse("https://www.tavrell.de/auftrag_rechnung.htm?j=" + id).value(), order_date};
}

TEST(DownloadPlan, PlansEachIdOnceAndSkipsKnownInvoicesOnlyWhenNew) {
  const state::DownloadState history{{{"B", {order_date, "2024/b.pdf"}}, {"C", {order_date, "2024/c.pdf"}}}, {}};
  struct Case {
    std::string name;
    std::vector<std::string> ids;
    DownloadMode mode;
    std::vector<std::string> pending;
  };
  const Case cases[] = {
      {"nothing found", {}, DownloadMode::NewOnly, {}},
      {"new and known", {"A", "B", "D", "C"}, DownloadMode::NewOnly, {"A", "D"}},
      {"every one known", {"B", "C"}, DownloadMode::NewOnly, {}},
      {"every one known, again", {"B", "C"}, DownloadMode::Redownload, {"B", "C"}},
      {"one id twice", {"A", "D", "A"}, DownloadMode::NewOnly, {"A", "D"}},
      {"one id twice, again", {"C", "A", "C"}, DownloadMode::Redownload, {"C", "A"}},
  };
  for (const auto& c : cases) {
    std::vector<Invoice> invoices;
    for (const auto& id : c.ids) invoices.push_back(invoice_with_id(id));
    const auto plan = DownloadPlan::create(invoices, history, c.mode);
    EXPECT_EQ(ids_of(plan.pending), c.pending) << c.name;
    EXPECT_EQ(plan.discovered, c.ids.size()) << c.name;
    EXPECT_EQ(plan.skipped, c.ids.size() - c.pending.size()) << c.name;
    EXPECT_EQ(plan.mode, c.mode) << c.name;
  }
}

test_portal::Model five_invoices() {
  test_portal::Model model;
  auto account = customer_account();
  test_portal::Order order{"2024-7", "A-7", order_date, std::nullopt, "Versendet", "7", {}};
  for (int n = 1; n <= 5; ++n) {
    order.invoices.push_back({"RE" + std::to_string(n), "1000-" + std::to_string(n)});
  }
  account.orders.push_back(std::move(order));
  model.accounts.push_back(std::move(account));
  return model;
}

class RunDownloadPlan : public ::testing::Test {
 protected:
  std::vector<Invoice> invoices(int count) const {
    std::vector<Invoice> result;
    for (int n = 1; n <= count; ++n) result.push_back(invoice_of(client, "RE" + std::to_string(n), order_date));
    return result;
  }

  BatchSummary run(std::vector<Invoice> found, DownloadMode mode, const ProgressHandler& extra = {}) {
    auto plan = DownloadPlan::create(std::move(found), state, mode);
    return run_download_plan(client, folders.paths, state, std::move(plan), [&](std::size_t handled) {
      progress.push_back(handled);
      if (extra) extra(handled);
    });
  }

  fs::path file_of(int n) const {
    return folders.paths.invoice_dir() / "2024" / ("2024-05-02_1000-" + std::to_string(n) + ".pdf");
  }

  ServedPortal portal{five_invoices()};
  vendor::VendorClient client = signed_in_client(portal);
  Folders folders;
  state::DownloadState state;
  std::vector<std::size_t> progress;
};

TEST_F(RunDownloadPlan, AnEmptyPlanReportsItsSkippedAndCallsNoProgress) {
  const auto summary = run({invoice_of(client, "RE1", order_date), invoice_of(client, "RE1", order_date)},
                           DownloadMode::Redownload);
  EXPECT_EQ(summary.downloaded, 1u);
  EXPECT_EQ(summary.skipped, 1u);
  progress.clear();
  portal.clear_log();

  const auto again = run(invoices(1), DownloadMode::NewOnly);
  EXPECT_EQ(again.downloaded, 0u);
  EXPECT_EQ(again.skipped, 1u);
  EXPECT_TRUE(again.failures.empty());
  EXPECT_EQ(again.unattempted, 0u);
  EXPECT_FALSE(again.stop);
  EXPECT_TRUE(progress.empty());
  EXPECT_TRUE(portal.requests().empty());
}

TEST_F(RunDownloadPlan, AFailedInvoiceIsNotedAndTheNextOneStillFetched) {
  portal.faults().add(invoice_route, Fault{.status = 500}, Trigger::only(2));
  const auto summary = run(invoices(3), DownloadMode::NewOnly);

  EXPECT_EQ(summary.downloaded, 2u);
  ASSERT_EQ(summary.failures.size(), 1u);
  EXPECT_EQ(summary.failures[0].invoice_id, "RE2");
  EXPECT_EQ(recorded_download_error_kind(summary.failures[0].error), "vendor_http_status");
  EXPECT_EQ(summary.unattempted, 0u);
  EXPECT_FALSE(summary.stop);
  EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_TRUE(fs::exists(file_of(1)));
  EXPECT_FALSE(fs::exists(file_of(2)));
  EXPECT_TRUE(fs::exists(file_of(3)));
  EXPECT_TRUE(state.is_downloaded("RE3"));
}

TEST_F(RunDownloadPlan, AnInvoiceRecordedMeanwhileIsSkippedAtItsTurn) {
  auto plan = DownloadPlan::create(invoices(2), state, DownloadMode::NewOnly);
  ASSERT_TRUE(state.record_downloaded(folders.paths, "RE2", {order_date, "2024/elsewhere.pdf"}));
  const auto summary = run_download_plan(client, folders.paths, state, std::move(plan), [](std::size_t) {});
  EXPECT_EQ(summary.downloaded, 1u);
  EXPECT_EQ(summary.skipped, 1u);
  EXPECT_EQ(portal.requests_to(invoice_route).size(), 1u);
}

// After the first invoice the data folder is replaced by a file, so the second invoice's
// history save fails: that invoice counts as downloaded and nothing after it is attempted.
TEST_F(RunDownloadPlan, AHistorySaveFailureStopsTheBatchAfterThatInvoice) {
  portal.faults().add(invoice_route, Fault{.content_disposition = std::vector<std::string>{}}, Trigger::only(2));
  const auto summary = run(invoices(5), DownloadMode::NewOnly, [&](std::size_t handled) {
    if (handled != 1) return;
    fs::remove_all(folders.paths.data_dir());
    tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");
  });

  EXPECT_EQ(summary.downloaded, 2u);
  EXPECT_TRUE(summary.failures.empty());
  EXPECT_EQ(summary.unattempted, 3u);
  ASSERT_TRUE(summary.stop);
  EXPECT_EQ(summary.stop->invoice_id, "RE2");
  EXPECT_EQ(summary.stop->error.message(), "Could not create the application data directory.");
  ASSERT_EQ(summary.naming_warnings.size(), 1u);
  EXPECT_EQ(summary.naming_warnings[0].invoice_id, "RE2");
  EXPECT_EQ(summary.naming_warnings[0].warning.fallback_filename, "2024-05-02_invoice-~52~452.pdf");
  EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(portal.requests_to(invoice_route).size(), 2u);
  EXPECT_TRUE(fs::exists(folders.paths.invoice_dir() / "2024" / "2024-05-02_invoice-~52~452.pdf"));
  EXPECT_TRUE(state.is_downloaded("RE1"));
  EXPECT_FALSE(state.is_downloaded("RE2"));
}

}  // namespace
}  // namespace tavrell_downloader::batch
