#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/run_download_plan.hpp"
#include "discovery/discover.hpp"
#include "downloads/pipeline_fixture.hpp"
#include "portal/pdf_body.hpp"
#include "vendor/invoices/date_ranges.hpp"

// The whole pipeline against the test portal, as the download command drives it: sign in,
// discover a year, plan, run the batch; then the same again, and once more fetching every
// invoice again.
namespace tavrell_downloader::downloads {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using state::DownloadMode;
using test_portal::InvoiceKind;
using test_portal::ServedPortal;

constexpr const char* overview_route = "/konto_tracking.htm";
constexpr const char* detail_route = "/konto_tracking_detail.htm";
constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr int order_count = 8;

calendar::Date date_of(int n) {
  return {std::chrono::year{2024}, std::chrono::month{static_cast<unsigned>(n)}, std::chrono::day{10}};
}

std::string number_of(int n) { return "24" + std::to_string(1000 + n) + "-" + std::to_string(n); }

// Every order has a final invoice; every third a preliminary one beside it, which is never
// downloaded. One order of the year before lies outside the range.
test_portal::Model year_model() {
  test_portal::Model model;
  auto account = customer_account();
  for (int n = 1; n <= order_count; ++n) {
    test_portal::Order order{"2024" + std::to_string(n), "A-" + std::to_string(n), date_of(n), std::nullopt,
                             "Versendet", std::to_string(500 + n), {}};
    order.invoices.push_back({"RE" + std::to_string(n), number_of(n), InvoiceKind::Final});
    if (n % 3 == 0) order.invoices.push_back({"VR" + std::to_string(n), number_of(n), InvoiceKind::Preliminary});
    account.orders.push_back(std::move(order));
  }
  account.orders.push_back({"20230", "A-0", {std::chrono::year{2023}, std::chrono::December, std::chrono::day{31}},
                            std::nullopt, "Versendet", "500", {{"RE0", "23999-1", InvoiceKind::Final}}});
  model.accounts.push_back(std::move(account));
  return model;
}

std::string pdf_of(const std::string& number) {
  const test_portal::PdfBody body(number, 0);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
}

struct CommandRun {
  discovery::DiscoveryReport report;
  batch::BatchSummary summary;
};

class PipelineEndToEnd : public ::testing::Test {
 protected:
  CommandRun run(DownloadMode mode) {
    portal.clear_log();
    const auto range = vendor::invoices::year_date_range(2024).value();
    auto report = discovery::discover(client, folders.paths, state, range, mode, [](discovery::DiscoveryEvent) {});
    if (!report) throw std::runtime_error(report.error().message());
    auto plan = batch::DownloadPlan::create(report->invoices, state, mode);
    auto summary = batch::run_download_plan(client, folders.paths, state, std::move(plan), [](std::size_t) {});
    return {std::move(*report), std::move(summary)};
  }

  std::size_t requests_to(const char* route) const { return portal.requests_to(route).size(); }

  fs::path year_folder() const { return folders.paths.invoice_dir() / "2024"; }

  std::map<fs::path, std::string> expected_files() const {
    std::map<fs::path, std::string> files{{"2024", "<folder>"}};
    for (int n = 1; n <= order_count; ++n) {
      files[fs::path("2024") / (calendar::format_iso_date(date_of(n)) + "_" + number_of(n) + ".pdf")] =
          pdf_of(number_of(n));
    }
    return files;
  }

  ServedPortal portal{year_model(), {.https = true}};
  vendor::VendorClient client = signed_in_client(portal);
  Folders folders;
  state::DownloadState state;
};

TEST_F(PipelineEndToEnd, DownloadsAYearThenSkipsItThenFetchesItAgain) {
  const CommandRun first = run(DownloadMode::NewOnly);
  EXPECT_EQ(first.report.invoices.size(), std::size_t{order_count});
  EXPECT_TRUE(first.report.warnings.empty());
  EXPECT_EQ(first.summary.downloaded, std::size_t{order_count});
  EXPECT_TRUE(first.summary.failures.empty());
  EXPECT_TRUE(first.summary.naming_warnings.empty());
  EXPECT_EQ(requests_to(detail_route), std::size_t{order_count});
  EXPECT_EQ(snapshot(folders.paths.invoice_dir()), expected_files());
  const auto history = state::DownloadState::load(folders.paths);
  ASSERT_TRUE(history);
  EXPECT_EQ(*history, state);
  ASSERT_EQ(state.downloaded_invoices().size(), std::size_t{order_count});
  EXPECT_EQ(state.record("RE3")->relative_path, fs::path("2024") / ("2024-03-10_" + number_of(3) + ".pdf"));
  EXPECT_EQ(state.record("RE3")->order_date, date_of(3));

  // Nothing new: the overview is read, and nothing else.
  const CommandRun second = run(DownloadMode::NewOnly);
  EXPECT_EQ(second.report.cached_orders, std::size_t{order_count});
  EXPECT_EQ(second.summary.downloaded, 0u);
  EXPECT_EQ(second.summary.skipped, std::size_t{order_count});
  EXPECT_EQ(requests_to(detail_route), 0u);
  EXPECT_EQ(requests_to(invoice_route), 0u);
  EXPECT_EQ(portal.requests().size(), requests_to(overview_route));

  // Fetching again replaces every file, even one the user spoilt meanwhile.
  for (const auto& entry : fs::directory_iterator(year_folder())) {
    tavrell_downloader::testing::write_file_text(entry.path(), "spoilt");
  }
  const CommandRun third = run(DownloadMode::Redownload);
  EXPECT_EQ(third.report.cached_orders, 0u);
  EXPECT_EQ(requests_to(detail_route), std::size_t{order_count});
  EXPECT_EQ(requests_to(invoice_route), std::size_t{order_count});
  EXPECT_EQ(third.summary.downloaded, std::size_t{order_count});
  EXPECT_EQ(third.summary.skipped, 0u);
  EXPECT_EQ(snapshot(folders.paths.invoice_dir()), expected_files());
  EXPECT_EQ(*state::DownloadState::load(folders.paths), state);
}

}  // namespace
}  // namespace tavrell_downloader::downloads
