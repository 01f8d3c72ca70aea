#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "batch/run_download_plan.hpp"
#include "discovery/discover.hpp"
#include "downloads/pipeline_fixture.hpp"
#include "logging/logging_guard.hpp"
#include "support/child_process.hpp"
#include "vendor/invoices/date_ranges.hpp"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// What the pipeline writes to the day file, line for line. Logging can be set up once per
// process, so the pipeline runs in a child; the parent reads the file.
namespace tavrell_downloader::downloads {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using state::DownloadMode;
using test_portal::Fault;
using test_portal::InvoiceKind;
using test_portal::ServedPortal;
using test_portal::Trigger;

calendar::Date may(unsigned day) { return {std::chrono::year{2024}, std::chrono::May, std::chrono::day{day}}; }

test_portal::Model three_orders() {
  test_portal::Model model;
  auto account = customer_account();
  account.orders.push_back({"20241", "A-1", may(29), std::nullopt, "Versendet", "1",
                            {{"RE1", "100-1", InvoiceKind::Final}, {"RE2", "100-2", InvoiceKind::Final}}});
  account.orders.push_back({"20242", "A-2", may(28), std::nullopt, "In Bearbeitung", "2", {}});
  account.orders.push_back({"20243", "A-3", may(27), std::nullopt, "Versendet", "3", {{"RE3", "100-3", InvoiceKind::Final}}});
  model.accounts.push_back(std::move(account));
  return model;
}

class PipelineLog : public ::testing::Test {
 protected:
  // Runs discovery and, when it succeeds, the batch; `on_progress` may interfere.
  void run(DownloadMode mode, const batch::ProgressHandler& on_progress = [](std::size_t) {}) {
    const auto range = vendor::invoices::year_date_range(2024).value();
    auto report = discovery::discover(client, folders.paths, state, range, mode, [](discovery::DiscoveryEvent) {});
    if (!report) return;
    auto plan = batch::DownloadPlan::create(report->invoices, state, mode);
    batch::run_download_plan(client, folders.paths, state, std::move(plan), on_progress);
  }

  // The log the child wrote, without the timestamps (a fixed clock) and the start-up line.
  std::string log_of(const std::function<void()>& body) {
    const auto outcome = tavrell_downloader::testing::run_in_child([&] {
      auto guard = logging::init_in(log_folder, [] { return std::chrono::sys_days{std::chrono::year{2024} / 6 / 1}; });
      if (!guard) ::_exit(1);
      body();
    });
    EXPECT_EQ(outcome.exit_code, 0) << outcome.standard_error;
    const std::string text =
        tavrell_downloader::testing::read_file_text(log_folder / "tvx-invoice-downloader.2024-06-01.log");
    std::string lines;
    const std::string stamp = "2024-06-01T00:00:00.000000Z ";
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      std::string line = text.substr(start, end - start);
      start = end + 1;
      if (line.starts_with(stamp)) line.erase(0, stamp.size());
      if (line.find("application started") == std::string::npos) lines += line + "\n";
    }
    return lines;
  }

  ServedPortal portal{three_orders()};
  vendor::VendorClient client = signed_in_client(portal);
  Folders folders;
  state::DownloadState state;
  fs::path log_folder = folders.root / "logs";
};

TEST_F(PipelineLog, ASuccessfulRun) {
  // The second invoice comes without a file name and is saved under its id.
  portal.faults().add("/auftrag_rechnung.htm", Fault{.content_disposition = std::vector<std::string>{}},
                      Trigger::only(2));
  EXPECT_EQ(log_of([&] { run(DownloadMode::NewOnly); }),
            " INFO tavrell_downloader::discovery: invoice discovery started start=2024-01-01 end=2024-12-31 mode=NewOnly\n"
            " INFO tavrell_downloader::discovery: order listing completed orders=3\n"
            " WARN tavrell_downloader::discovery: invoice action could not be discovered for an order order_index=2 "
            "order_date=2024-05-28 order_number=\"20242\" error_kind=\"missing_invoice_action\"\n"
            " INFO tavrell_downloader::discovery: invoice discovery finished invoices=3 cached_orders=0 warnings=1\n"
            " INFO tavrell_downloader::batch: download batch started discovered=3 skipped=0 pending=3 mode=NewOnly\n"
            " INFO tavrell_downloader::batch: invoice download started invoice_id=\"RE1\" invoice_index=1 "
            "order_date=2024-05-29\n"
            " INFO tavrell_downloader::batch: invoice download completed invoice_id=\"RE1\"\n"
            " INFO tavrell_downloader::batch: invoice download started invoice_id=\"RE2\" invoice_index=2 "
            "order_date=2024-05-29\n"
            " WARN tavrell_downloader::batch: invoice filename fallback used invoice_id=\"RE2\" "
            "fallback_filename=\"2024-05-29_invoice-~52~452.pdf\" reason=\"Used fallback filename "
            "2024-05-29_invoice-~52~452.pdf because the response did not include a filename.\"\n"
            " INFO tavrell_downloader::batch: invoice download completed invoice_id=\"RE2\"\n"
            " INFO tavrell_downloader::batch: invoice download started invoice_id=\"RE3\" invoice_index=3 "
            "order_date=2024-05-27\n"
            " INFO tavrell_downloader::batch: invoice download completed invoice_id=\"RE3\"\n"
            " INFO tavrell_downloader::batch: download batch finished downloaded=3 skipped=0 failed=0 unattempted=0\n");
}

// The first invoice fails with a status; after it the data folder is replaced by a file, so
// the second invoice cannot be recorded and the third is never attempted.
TEST_F(PipelineLog, AFailingRun) {
  portal.faults().add("/auftrag_rechnung.htm", Fault{.status = 503}, Trigger::only(1));
  const auto spoil_history = [&](std::size_t handled) {
    if (handled != 1) return;
    fs::remove_all(folders.paths.data_dir());
    tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");
  };
  EXPECT_EQ(log_of([&] { run(DownloadMode::Redownload, spoil_history); }),
            " INFO tavrell_downloader::discovery: invoice discovery started start=2024-01-01 end=2024-12-31 "
            "mode=Redownload\n"
            " INFO tavrell_downloader::discovery: order listing completed orders=3\n"
            " WARN tavrell_downloader::discovery: invoice action could not be discovered for an order order_index=2 "
            "order_date=2024-05-28 order_number=\"20242\" error_kind=\"missing_invoice_action\"\n"
            " INFO tavrell_downloader::discovery: invoice discovery finished invoices=3 cached_orders=0 warnings=1\n"
            " INFO tavrell_downloader::batch: download batch started discovered=3 skipped=0 pending=3 mode=Redownload\n"
            " INFO tavrell_downloader::batch: invoice download started invoice_id=\"RE1\" invoice_index=1 "
            "order_date=2024-05-29\n"
            " WARN tavrell_downloader::batch: invoice download failed invoice_index=1 invoice_id=\"RE1\" "
            "order_date=2024-05-29 error_kind=\"vendor_http_status\" http_status=503\n"
            " INFO tavrell_downloader::batch: invoice download started invoice_id=\"RE2\" invoice_index=2 "
            "order_date=2024-05-29\n"
            "ERROR tavrell_downloader::batch: download batch stopped because history could not be saved "
            "invoice_index=2 invoice_id=\"RE2\" order_date=2024-05-29 error_kind=\"state\"\n"
            " INFO tavrell_downloader::batch: download batch finished downloaded=1 skipped=0 failed=1 unattempted=1\n");
}

TEST_F(PipelineLog, DiscoveryFailures) {
  // The portal serves from this process, so its faults are set here: the first run's
  // overview fails, and the second run's last detail page.
  portal.faults().add("/konto_tracking.htm", Fault{.status = 500}, Trigger::only(1));
  portal.faults().add("/konto_tracking_detail.htm", Fault{.status = 502}, Trigger::only(3));
  const auto runs = [&] {
    run(DownloadMode::NewOnly);
    // The second run stops, and the cache cannot be saved.
    tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");
    run(DownloadMode::NewOnly);
    fs::remove(folders.paths.data_dir());
    // No cache could be saved at the end.
    tavrell_downloader::testing::write_file_text(folders.paths.data_dir(), "in the way");
    run(DownloadMode::NewOnly);
    fs::remove(folders.paths.data_dir());
  };
  const std::string started =
      " INFO tavrell_downloader::discovery: invoice discovery started start=2024-01-01 end=2024-12-31 mode=NewOnly\n";
  const std::string listed = " INFO tavrell_downloader::discovery: order listing completed orders=3\n";
  const std::string warned =
      " WARN tavrell_downloader::discovery: invoice action could not be discovered for an order order_index=2 "
      "order_date=2024-05-28 order_number=\"20242\" error_kind=\"missing_invoice_action\"\n";
  EXPECT_EQ(log_of(runs),
            started +
                "ERROR tavrell_downloader::discovery: order listing failed error_kind=\"vendor_http_status\" "
                "http_status=500\n" +
                started + listed + warned +
                "ERROR tavrell_downloader::discovery: invoice discovery stopped error_kind=\"vendor_http_status\" "
                "http_status=502 order_number=\"20243\" warnings=1\n"
                "ERROR tavrell_downloader::discovery: invoice-link cache could not be saved after discovery failure\n" +
                started + listed + warned +
                "ERROR tavrell_downloader::discovery: invoice-link cache could not be saved warnings=1\n");
}

}  // namespace
}  // namespace tavrell_downloader::downloads
