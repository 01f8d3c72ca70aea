// The download command against the test portal, with its progress drawn on a recording
// display: which indicator is shown when, and what is printed for a full run, an empty
// range and a range that cannot be built.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "platform/known_folders.hpp"
#include "portal/served_portal.hpp"
#include "support/captured_stream.hpp"
#include "support/temp_dir.hpp"
#include "ui/download_invoices.hpp"
#include "vendor/invoices/date_ranges.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::ui {
namespace {

using namespace std::chrono_literals;

class RecordingProgress final : public ProgressDisplay {
 public:
  std::vector<std::string> steps;

  void show_spinner() override { steps.emplace_back("spinner"); }
  void show_bar(ProgressBar bar, std::uint64_t length) override {
    steps.push_back(fmt::format("{} bar of {}", bar == ProgressBar::Discovery ? "discovery" : "download", length));
  }
  void set_position(std::uint64_t position) override { steps.push_back(fmt::format("at {}", position)); }
  void clear() override { steps.emplace_back("clear"); }
};

test_portal::Model two_orders_in_2024() {
  using test_portal::InvoiceKind;
  test_portal::Account account{"100200", "kunde@example.com", "secret", {}};
  account.orders.push_back({"202400002", "A-2", std::chrono::year(2024) / 9 / 2, std::nullopt, "Versendet", "2",
                            {{"RE-2", "24002-2", InvoiceKind::Final, 0}}});
  account.orders.push_back({"202400001", "A-1", std::chrono::year(2024) / 3 / 1, std::nullopt, "Versendet", "1",
                            {{"RE-1", "24001-1", InvoiceKind::Final, 0}}});
  return {{account}};
}

class DownloadInvoices : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = vendor::VendorClient::with_test_settings(
        *web::url::Url::parse(portal.base_url()),
        {.extra_ca_file = std::nullopt, .total_timeout = 10s, .connect_timeout = 5s, .request_interval = 0ms});
    ASSERT_TRUE(created.has_value());
    client.emplace(std::move(*created));
    ASSERT_TRUE(client->login({"100200", "secret"}).has_value());
    portal.clear_log();
  }

  struct Printed {
    std::string out;
    std::string err;
  };

  Printed run(std::optional<std::int32_t> year) {
    testing::CapturedStream out(1);
    testing::CapturedStream err(2);
    download_invoices(year, *client, paths, history, state::DownloadMode::NewOnly, progress);
    return {out.text(), err.text()};
  }

  test_portal::ServedPortal portal{two_orders_in_2024()};
  std::optional<vendor::VendorClient> client;
  testing::TempDir folder;
  paths::AppPaths paths{folder / "data", folder / "Downloads" / "Tavrell"};
  state::DownloadState history;
  RecordingProgress progress;
};

TEST_F(DownloadInvoices, ShowsEachIndicatorInTurnAndPrintsTheCounts) {
  const Printed printed = run(2024);
  EXPECT_EQ(progress.steps,
            (std::vector<std::string>{"spinner", "discovery bar of 2", "at 0", "at 1", "at 2", "clear",
                                      "download bar of 2", "at 1", "at 2", "clear"}));
  EXPECT_EQ(printed.out,
            "Found: 2  Cached orders: 0  Skipped: 0  Pending: 2\n"
            "Downloaded: 2  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0\n"
            "Saved in " + platform::display_path(paths.invoice_year_directory(std::chrono::year(2024))) + ".\n");
  EXPECT_EQ(printed.err, "");
  EXPECT_TRUE(history.is_downloaded("RE-1"));
  EXPECT_TRUE(history.is_downloaded("RE-2"));
}

TEST_F(DownloadInvoices, AnEmptyRangeStillShowsZeroCounts) {
  const Printed printed = run(2020);
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"spinner", "discovery bar of 0", "at 0", "clear",
                                                      "download bar of 0", "clear"}));
  EXPECT_EQ(printed.out,
            "Found: 0  Cached orders: 0  Skipped: 0  Pending: 0\n"
            "Downloaded: 0  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0\n");
  EXPECT_EQ(printed.err, "");
}

// Orders of 2024 are far outside the recent range: nothing is saved, and the range is named.
TEST_F(DownloadInvoices, NewInvoicesNameTheRangeTheyCovered) {
  const Printed printed = run(std::nullopt);
  const auto range = vendor::invoices::recent_date_range(calendar::today_local());
  ASSERT_TRUE(range.has_value());
  EXPECT_EQ(printed.out, fmt::format("Found: 0  Cached orders: 0  Skipped: 0  Pending: 0\n"
                                     "Downloaded: 0  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0\n"
                                     "Checked orders from {} to {}.\n",
                                     calendar::format_iso_date(range->start), calendar::format_iso_date(range->end)));
}

TEST_F(DownloadInvoices, ARangeThatCannotBeBuiltIsADiscoveryFailure) {
  const Printed printed = run(0);
  EXPECT_EQ(progress.steps, (std::vector<std::string>{"spinner", "clear"}));
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "Could not discover invoices: " + vendor::VendorError::invalid_year(0).message() + "\n");
  EXPECT_TRUE(portal.requests().empty()) << "nothing is asked of the portal";
}

}  // namespace
}  // namespace tavrell_downloader::ui
