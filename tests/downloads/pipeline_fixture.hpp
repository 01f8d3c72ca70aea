#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "calendar/date.hpp"
#include "paths/app_paths.hpp"
#include "portal/served_portal.hpp"
#include "state/download_state.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"
#include "vendor/invoices/invoice.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/portal_fixture.hpp"

// A signed-in client of the test portal and a fresh pair of program folders, for the tests of
// the invoice pipeline.
namespace tavrell_downloader::downloads::testing {

using namespace std::chrono_literals;

inline constexpr const char* customer_number = "4711";
inline constexpr const char* customer_password = "geheim";

inline test_portal::Account customer_account() {
  return {customer_number, "kunde@example.com", customer_password, {}};
}

inline vendor::VendorClient signed_in_client(const test_portal::ServedPortal& portal,
                                             std::chrono::milliseconds total_timeout = 30s) {
  auto settings = vendor::testing::settings_for(portal);
  settings.total_timeout = total_timeout;
  settings.request_interval = 0ms;
  auto client = vendor::testing::client_for(portal.base_url(), settings);
  if (!client.login({customer_number, customer_password})) throw std::runtime_error("sign-in failed");
  return client;
}

inline vendor::invoices::Invoice invoice_of(const vendor::VendorClient& client, const std::string& id,
                                            calendar::Date order_date) {
  return vendor::invoices::invoice_from_id(client.base_url(), id, order_date).value();
}

// The program's data folder and invoice folder below a temporary folder.
struct Folders {
  tavrell_downloader::testing::TempDir root;
  paths::AppPaths paths{root / "data", root / "Downloads" / "Tavrell"};
};

// Everything below `folder` by path relative to it: a file with its contents, a folder or a
// link with a marker. Links are not followed.
inline std::map<std::filesystem::path, std::string> snapshot(const std::filesystem::path& folder) {
  std::map<std::filesystem::path, std::string> entries;
  if (!std::filesystem::exists(folder)) return entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const auto relative = entry.path().lexically_relative(folder);
    if (entry.is_symlink()) {
      entries[relative] = "<link to " + std::filesystem::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      entries[relative] = "<folder>";
    } else {
      entries[relative] = tavrell_downloader::testing::read_file_text(entry.path());
    }
  }
  return entries;
}

}  // namespace tavrell_downloader::downloads::testing
