// The process entry of tvx-invoice-downloader-testportal: the same program, signing in to a
// test portal whose base URL (TVX_TEST_PORTAL_URL) and extra trusted CA file
// (TVX_TEST_PORTAL_CA, optional) come from the environment. Only this executable reads them;
// the product has a fixed portal address.
//
// Two more variables serve the crash tests: TVX_TEST_KILL_AT=<crash point>:<n> kills the
// program with SIGKILL the n-th time it passes that point (see crash_test/crash_point.hpp),
// and TVX_TEST_REQUEST_INTERVAL_MS replaces the request spacing, so that hundreds of killed
// and restarted runs fit in a test's time.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "crash_test/crash_point.hpp"
#include "platform/standard_error.hpp"
#include "ui/startup.hpp"
#include "web/url.hpp"

namespace {

namespace vendor = tavrell_downloader::vendor;

std::optional<std::string_view> environment_text(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::string_view(text);
}

std::optional<std::filesystem::path> extra_ca_file() {
  const auto file = environment_text("TVX_TEST_PORTAL_CA");
  if (!file) return std::nullopt;
  return std::filesystem::path(*file);
}

std::optional<unsigned> parse_count(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Arms the crash point named by TVX_TEST_KILL_AT, if any; false when the value is malformed.
bool arm_crash_point() {
  const auto setting = environment_text("TVX_TEST_KILL_AT");
  if (!setting) return true;
  const std::size_t colon = setting->rfind(':');
  if (colon == std::string_view::npos) return false;
  const auto point = tavrell_downloader::crash_test::parse_crash_point(setting->substr(0, colon));
  const auto occurrence = parse_count(setting->substr(colon + 1));
  if (!point || !occurrence || *occurrence == 0) return false;
  tavrell_downloader::crash_test::kill_at_crash_point(*point, *occurrence);
  return true;
}

// The product's spacing unless TVX_TEST_REQUEST_INTERVAL_MS gives another.
std::optional<std::chrono::milliseconds> request_interval() {
  const auto setting = environment_text("TVX_TEST_REQUEST_INTERVAL_MS");
  if (!setting) return vendor::ClientSettings::product().request_interval;
  const auto value = parse_count(*setting);
  if (!value) return std::nullopt;
  return std::chrono::milliseconds(*value);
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
  if (!arm_crash_point()) {
    tavrell_downloader::platform::write_standard_error_line(
        "TVX_TEST_KILL_AT must be a crash point's name, a colon and a count from 1.");
    return 1;
  }
  const auto interval = request_interval();
  if (!interval) {
    tavrell_downloader::platform::write_standard_error_line(
        "TVX_TEST_REQUEST_INTERVAL_MS must be a whole number of milliseconds.");
    return 1;
  }
  // The product's timeouts, so that the test portal sees what the real portal would.
  auto settings = vendor::ClientSettings::product();
  settings.extra_ca_file = extra_ca_file();
  settings.request_interval = *interval;
  return tavrell_downloader::ui::run_program(
      [&] { return vendor::VendorClient::with_test_settings(*base_url, settings); });
}
