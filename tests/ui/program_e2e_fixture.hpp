#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/sample_model.hpp"
#include "portal/test_portal.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"

namespace tavrell_downloader::ui {

// The whole program as the end-to-end tests run it, and the test portal's sample customer.
inline const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
inline constexpr std::string_view customer_number = test_portal::sample_customer_number;

// What every test of the whole program needs: its test-portal build, the HTTPS test portal
// with three orders, a sandbox of its own folders, and the session keyring's login entry,
// empty at the start and held for this test alone. Every test ends with no log line
// holding the password.
class ProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    TVX_REQUIRE_SECRET_SERVICE();
    ASSERT_TRUE(std::filesystem::exists(program)) << program << " is missing: build the whole project first";
    lock_.emplace();
    ASSERT_TRUE(store_.remove());
    portal_ = std::make_unique<test_portal::TestPortal>(
        test_portal::three_order_model(calendar::today_local(), password_), test_portal::PortalOptions{.https = true});
    sandbox_.emplace(portal_->base_url(), test_portal::TestPortal::ca_file());
  }

  void TearDown() override {
    if (lock_) {
      EXPECT_FALSE(log_text().contains(password_)) << "the password reached the log";
      (void)store_.remove();
    }
  }

  void save_login(std::string_view password) {
    ASSERT_TRUE(store_.save({std::string(customer_number), std::string(password)}));
  }

  std::optional<credentials::Credentials> stored_login() {
    auto loaded = store_.load();
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
  }

  std::filesystem::path data_dir() const { return sandbox_->app_paths().data_dir(); }
  std::filesystem::path invoice_dir() const { return sandbox_->app_paths().invoice_dir(); }
  std::string log_text() const { return testing::read_all_files_below(sandbox_->app_paths().log_dir()); }

  const std::string password_ = test_support::canary_password();
  credentials::KeyringCredentialStore store_;
  std::optional<testing::SessionEntryLock> lock_;
  std::unique_ptr<test_portal::TestPortal> portal_;
  std::optional<test_support::ProgramSandbox> sandbox_;
};

}  // namespace tavrell_downloader::ui
