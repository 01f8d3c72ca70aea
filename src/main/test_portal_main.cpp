// The process entry of tvx-invoice-downloader-testportal: the same program, signing in to a
// test portal whose base URL (TVX_TEST_PORTAL_URL) and extra trusted CA file
// (TVX_TEST_PORTAL_CA, optional) come from the environment. Only this executable reads them;
// the product has a fixed portal address.
//
// Two more variables serve the crash tests: TVX_TEST_KILL_AT=<crash point>:<n> kills the
// program with SIGKILL the n-th time it passes that point (see crash_test/crash_point.hpp),
// and TVX_TEST_REQUEST_INTERVAL_MS replaces the request spacing, so that hundreds of killed
// and restarted runs fit in a test's time. TVX_TEST_FOLDER_SYNC_ERROR=<errno>:<folder> makes
// every sync of that one folder fail with that error number, as on a file system that
// cannot sync folders, and TVX_TEST_LOCK_ERROR=<errno> every file lock, as on a file system
// that cannot lock files.
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "crash_test/crash_point.hpp"
#include "platform/folder_calls.hpp"
#include "platform/standard_error.hpp"
#include "ui/startup.hpp"
#include "web/url/url.hpp"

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

// The folder whose syncs fail, and how, and how every lock fails; set once before the
// program starts.
std::filesystem::path failing_sync_folder;
std::error_code failing_sync_error;
std::error_code failing_lock_error;

std::error_code fail_folder_calls(tavrell_downloader::platform::FolderCall call, const std::filesystem::path& folder) {
  using tavrell_downloader::platform::FolderCall;
  if (call == FolderCall::Sync && folder == failing_sync_folder) return failing_sync_error;
  if (call == FolderCall::Lock) return failing_lock_error;
  return {};
}

std::optional<std::error_code> error_number(std::string_view text) {
  const auto number = parse_count(text);
  if (!number || *number == 0) return std::nullopt;
  return std::error_code(static_cast<int>(*number), std::system_category());
}

// Sets up the folder sync failure of TVX_TEST_FOLDER_SYNC_ERROR, if any; false when the value
// is malformed.
bool arm_folder_sync_failure() {
  const auto setting = environment_text("TVX_TEST_FOLDER_SYNC_ERROR");
  if (!setting) return true;
  const std::size_t colon = setting->find(':');
  if (colon == std::string_view::npos) return false;
  const auto error = error_number(setting->substr(0, colon));
  if (!error || colon + 1 == setting->size()) return false;
  failing_sync_folder = std::filesystem::path(setting->substr(colon + 1));
  failing_sync_error = *error;
  tavrell_downloader::platform::set_folder_call_hook(fail_folder_calls);
  return true;
}

// Sets up the lock failure of TVX_TEST_LOCK_ERROR, if any; false when the value is malformed.
bool arm_lock_failure() {
  const auto setting = environment_text("TVX_TEST_LOCK_ERROR");
  if (!setting) return true;
  const auto error = error_number(*setting);
  if (!error) return false;
  failing_lock_error = *error;
  tavrell_downloader::platform::set_folder_call_hook(fail_folder_calls);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* base_url_text = std::getenv("TVX_TEST_PORTAL_URL");
  auto base_url = tavrell_downloader::web::url::Url::parse(base_url_text == nullptr ? "" : base_url_text);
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
  if (!arm_folder_sync_failure()) {
    tavrell_downloader::platform::write_standard_error_line(
        "TVX_TEST_FOLDER_SYNC_ERROR must be an error number, a colon and a folder.");
    return 1;
  }
  if (!arm_lock_failure()) {
    tavrell_downloader::platform::write_standard_error_line("TVX_TEST_LOCK_ERROR must be an error number.");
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
      [&] { return vendor::VendorClient::with_test_settings(*base_url, settings); }, argc, argv);
}
