// What the download command prints: the warnings block, the summary with its naming
// warnings, failures and stop, and the display form of invoice ids.

#include <gtest/gtest.h>

#include <string>

#include "support/captured_stream.hpp"
#include "ui/download_invoices.hpp"

namespace tavrell_downloader::ui {
namespace {

using testing::CapturedStream;

struct Printed {
  std::string out;
  std::string err;
};

template <typename Print>
Printed capture(Print print) {
  CapturedStream out(1);
  CapturedStream err(2);
  print();
  return {out.text(), err.text()};
}

TEST(SafeInvoiceId, CutsAt120CharactersAndReplacesControlAndBidirectionalCharacters) {
  struct Case {
    std::string id;
    std::string shown;
  };
  const std::string hundred_twenty(120, 'x');
  const std::string umlauts_121 = [] {
    std::string text;
    for (int i = 0; i < 121; ++i) text += "ä";
    return text;
  }();
  const Case cases[] = {
      {"R-1", "R-1"},
      {"line\nbreak", "line\xEF\xBF\xBD" "break"},
      {"tab\tdel\x7F", "tab\xEF\xBF\xBD" "del\xEF\xBF\xBD"},
      {"c1\xC2\x85", "c1\xEF\xBF\xBD"},
      {"R-1\u202Egnp.exe", "R-1\xEF\xBF\xBDgnp.exe"},
      {"\u2067R-2\u200F", "\xEF\xBF\xBDR-2\xEF\xBF\xBD"},
      {hundred_twenty, hundred_twenty},
      {hundred_twenty + "y", hundred_twenty + "…"},
      {umlauts_121, umlauts_121.substr(0, 240) + "…"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_invoice_id(c.id), c.shown) << c.id;
}

TEST(PrintDiscoveryWarnings, NothingForNoWarningsOtherwiseACountAndOneLineEach) {
  EXPECT_EQ(capture([] { print_discovery_warnings({}); }).err, "");

  const auto unreadable = [](std::string order) {
    return discovery::DiscoveryWarning{vendor::VendorError::order_invoice_discovery(
        std::move(order), *web::url::Url::parse("https://portal.example/d?nId=1"),
        vendor::VendorError::missing_invoice_action())};
  };
  const std::vector warnings = {unreadable("A-1"), unreadable("A-2")};
  const Printed printed = capture([&] { print_discovery_warnings(warnings); });
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "Invoice-link warnings: 2\nOrder warning: " + warnings[0].message() +
                             "\nOrder warning: " + warnings[1].message() + "\n");
}

TEST(PrintSummary, CountsOnOutputAndEveryProblemOnTheErrorStream) {
  const state::StateError full_disk(state::StateError::Kind::Write, std::error_code{});
  batch::BatchSummary summary;
  summary.downloaded = 3;
  summary.skipped = 4;
  summary.naming_warnings.push_back(
      {"N\n1", downloads::InvoiceNamingWarning{"2024/2024-01-02_invoice-n-1.pdf",
                                               vendor::invoices::InvoiceFilenameIssue::Variant::MissingFilename}});
  summary.failures.push_back({"F-1", downloads::RecordedDownloadError(
                                         paths::PathError(paths::PathError::Kind::InvoiceIdTooLong))});
  summary.stop = batch::BatchStop{"S-1", full_disk};
  summary.unattempted = 5;

  const Printed printed = capture([&] { print_summary(summary, 2); });
  EXPECT_EQ(printed.out,
            "Downloaded: 3  Skipped: 4  Failed: 1  Naming warnings: 1  Discovery warnings: 2\n");
  EXPECT_EQ(printed.err,
            "Invoice N\xEF\xBF\xBD" "1 naming warning: " + summary.naming_warnings[0].warning.message() + "\n" +
                "Invoice F-1 failed: " + summary.failures[0].error.message() + "\n" +
                "Stopped after invoice S-1 because download history could not be saved: " +
                std::string(full_disk.message()) + "\nInvoices not attempted: 5\n");
}

TEST(PrintSummary, AnEmptyBatchPrintsOnlyZeroCounts) {
  const Printed printed = capture([] { print_summary(batch::BatchSummary{}, 0); });
  EXPECT_EQ(printed.out, "Downloaded: 0  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0\n");
  EXPECT_EQ(printed.err, "");
}

}  // namespace
}  // namespace tavrell_downloader::ui
