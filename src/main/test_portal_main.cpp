// The process entry of tvx-invoice-downloader-testportal: the same program, signing in to a
// test portal whose base URL (TVX_TEST_PORTAL_URL) and extra trusted CA file
// (TVX_TEST_PORTAL_CA, optional) come from the environment. Only this executable reads them;
// the product has a fixed portal address.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/standard_error.hpp"
#include "ui/startup.hpp"
#include "web/url.hpp"

namespace {

using namespace std::chrono_literals;
namespace vendor = tavrell_downloader::vendor;

std::optional<std::filesystem::path> extra_ca_file() {
  const char* file = std::getenv("TVX_TEST_PORTAL_CA");
  if (file == nullptr || *file == '\0') return std::nullopt;
  return std::filesystem::path(file);
}

}  // namespace

int main() {
  const char* base_url_text = std::getenv("TVX_TEST_PORTAL_URL");
  auto base_url = tavrell_downloader::web::Url::parse(base_url_text == nullptr ? "" : base_url_text);
  if (!base_url) {
    tavrell_downloader::platform::write_standard_error_line(
        "TVX_TEST_PORTAL_URL must hold the test portal's absolute base URL.");
    return 1;
  }
  // The product's timeouts and request spacing, so that the test portal sees what the real
  // portal would.
  const vendor::ClientSettings settings{
      .extra_ca_file = extra_ca_file(),
      .total_timeout = 30s,
      .connect_timeout = 10s,
      .request_interval = 100ms,
  };
  return tavrell_downloader::ui::run_program(
      [&] { return vendor::VendorClient::with_test_settings(*base_url, settings); });
}
