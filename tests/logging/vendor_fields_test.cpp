#include "logging/vendor_fields.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "logging/logging_guard.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::logging {
namespace {

using vendor::VendorError;

VendorError wrapped_for_order(std::string order_number, VendorError source) {
  return VendorError::order_invoice_discovery(
      std::move(order_number), web::url::Url::parse("https://www.tavrell.de/konto_tracking_detail.htm?nId=1").value(),
      std::move(source));
}

TEST(VendorFields, NameTheKindStatusAndOrderOfAPortalError) {
  struct Case {
    std::string name;
    VendorError error;
    std::string kind;
    std::optional<std::uint16_t> status;
    std::optional<std::string> order_number;
  };
  const Case cases[] = {
      {"a status error", VendorError::http_status(503), "vendor_http_status", 503, std::nullopt},
      {"a network error", VendorError::network(), "vendor_network", std::nullopt, std::nullopt},
      {"a status error of one order", wrapped_for_order("2024-1", VendorError::http_status(404)),
       "vendor_http_status", 404, "2024-1"},
      {"a missing action of one order", wrapped_for_order("2024-2", VendorError::missing_invoice_action()),
       "missing_invoice_action", std::nullopt, "2024-2"},
      {"an order number with a line feed", wrapped_for_order("A\nB", VendorError::timeout()), "vendor_timeout",
       std::nullopt, "A\uFFFDB"},
      {"an order number of 130 characters", wrapped_for_order(std::string(130, '7'), VendorError::network()),
       "vendor_network", std::nullopt, std::string(120, '7') + "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vendor_error_kind(c.error), c.kind) << c.name;
    EXPECT_EQ(vendor_http_status(c.error), c.status) << c.name;
    EXPECT_EQ(vendor_order_number(c.error), c.order_number) << c.name;
  }
}

// Setting up logging can happen once per process, so the events are written by a child.
TEST(RecordVendorFailure, LogsTheKindAndStatusButNeverTheMessage) {
  using namespace std::chrono;
  const tavrell_downloader::testing::TempDir root;
  const auto folder = root.path() / "logs";
  const system_clock::time_point now = sys_days{year{2024} / 3 / 15} + 10h + 20min + 30s + 123456us;
  const auto outcome = tavrell_downloader::testing::run_in_child([&] {
    auto guard = init_in(folder, [now] { return now; });
    if (!guard) ::_exit(1);
    guard->record_vendor_failure("login", VendorError::credentials_rejected());
    guard->record_vendor_failure("download", wrapped_for_order("2024-1", VendorError::http_status(502)));
    guard->record_vendor_failure("download", VendorError::network());
  });
  ASSERT_EQ(outcome.exit_code, 0);
  const std::string prefix = "2024-03-15T10:20:30.123456Z ERROR tavrell_downloader::logging: vendor operation failed ";
  EXPECT_EQ(tavrell_downloader::testing::read_file_text(folder / "tvx-invoice-downloader.2024-03-15.log"),
            "2024-03-15T10:20:30.123456Z  INFO tavrell_downloader::logging: application started version=\"0.1.0\"\n" +
                prefix + "operation=\"login\" error_kind=\"credentials_rejected\" http_status=0\n" + prefix +
                "operation=\"download\" error_kind=\"vendor_http_status\" http_status=502\n" + prefix +
                "operation=\"download\" error_kind=\"vendor_network\" http_status=0\n");
}

}  // namespace
}  // namespace tavrell_downloader::logging
