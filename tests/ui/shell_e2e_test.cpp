// The whole program (its test-portal build) in a real pseudo-terminal, against the HTTPS
// test portal and the session's real Secret Service, typed at like a user would. Each
// scenario gets its own HOME and XDG folders; every one ends with the terminal as it was
// and no log line holding the password.


#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/test_portal.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "support/session_entry_lock.hpp"
#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::NamedKey;
using test_support::PtyProcess;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
using test_support::canary_password;
constexpr std::string_view customer_number = "100200";
constexpr std::string_view menu_question = "What would you like to do?";
constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";


test_portal::Invoice final_invoice(std::string id, std::string number) {
  return {std::move(id), std::move(number), test_portal::InvoiceKind::Final, 0};
}

// Two recent orders with an invoice each, and one of 2024.
test_portal::Model portal_model(const std::string& password) {
  const auto today = std::chrono::sys_days(calendar::today_local());
  const auto date = [](std::chrono::sys_days day) { return std::chrono::year_month_day(day); };
  test_portal::Account account{std::string(customer_number), "kunde@example.com", password, {}};
  const std::int32_t year = static_cast<std::int32_t>(calendar::today_local().year());
  account.orders.push_back({fmt::format("{}00002", year), "A-2", date(today), std::nullopt, "Versendet", "880002",
                            {final_invoice("RE-2", "26002-2")}});
  account.orders.push_back({fmt::format("{}00001", year), "A-1", calendar::Date(calendar::today_local().year() /
                                                                                 std::chrono::January / 2),
                            std::nullopt, "Versendet", "880001", {final_invoice("RE-1", "26001-1")}});
  account.orders.push_back({"202400003", "A-3", std::chrono::year(2024) / std::chrono::June / 3, std::nullopt,
                            "Versendet", "880003", {final_invoice("RE-3", "24003-3")}});
  return test_portal::Model{{account}};
}

class ShellE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "needs a session bus with a Secret Service; scripts/test provides one";
    }
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the whole project first";
    lock_.emplace();
    ASSERT_TRUE(store_.remove());
    portal_ = std::make_unique<test_portal::TestPortal>(portal_model(password_),
                                                        test_portal::PortalOptions{.https = true});
    fs::create_directories(sandbox_ / "home");
    fs::create_directories(sandbox_ / "bin");
  }

  void TearDown() override {
    if (lock_) {
      EXPECT_FALSE(log_text().contains(password_)) << "the password reached the log";
      (void)store_.remove();
    }
  }

  // `data_home` replaces the XDG data folder, the home of the history and the logs.
  PtyProcess start(std::optional<fs::path> data_home = std::nullopt, bool input_from_pipe = false) {
    test_support::PtyOptions options;
    options.input_from_pipe = input_from_pipe;
    options.columns = 100;
    options.environment = {
        {"HOME", (sandbox_ / "home").string()},
        {"XDG_DATA_HOME", data_home.value_or(sandbox_ / "data").string()},
        {"XDG_CONFIG_HOME", (sandbox_ / "config").string()},
        {"TVX_TEST_PORTAL_URL", portal_->base_url()},
        {"TVX_TEST_PORTAL_CA", test_portal::TestPortal::ca_file()},
        {"PATH", (sandbox_ / "bin").string() + ":" + std::getenv("PATH")},
        {"DISPLAY", std::nullopt},
    };
    cursor_ = 0;
    return PtyProcess::run_program(program, {}, options);
  }

  // Waits until `text` appears after everything expected so far, then moves past it.
  void expect_next(PtyProcess& process, std::string_view text) {
    std::size_t found = std::string::npos;
    const bool seen = process.wait_until([&] {
      found = test_support::strip_escape_sequences(process.output()).find(text, cursor_);
      return found != std::string::npos;
    });
    ASSERT_TRUE(seen) << "never saw \"" << text << "\" after:\n" << output_after_cursor(process);
    cursor_ = found + text.size();
  }

  std::string output_after_cursor(const PtyProcess& process) const {
    const std::string text = test_support::strip_escape_sequences(process.output());
    return cursor_ < text.size() ? text.substr(cursor_) : std::string();
  }

  void expect_nothing_more(const PtyProcess& process) const {
    const std::string after = output_after_cursor(process);
    EXPECT_EQ(after.find_first_not_of(" \r\n"), std::string::npos) << "unexpected output: " << after;
  }

  void type_line(PtyProcess& process, std::string_view prompt, std::string_view answer) {
    expect_next(process, prompt);
    process.send(answer);
    process.send(NamedKey::Enter);
  }

  void log_in(PtyProcess& process) {
    type_line(process, "Customer number or email:", customer_number);
    type_line(process, "Password:", password_);
  }

  void choose(PtyProcess& process, std::string_view label) {
    expect_next(process, menu_help);
    process.send(label);
    process.send(NamedKey::Enter);
    expect_next(process, fmt::format("{} {}", menu_question, label));
  }

  void expect_exit(PtyProcess& process, int code) {
    const test_support::ExitStatus status = process.wait_for_exit();
    EXPECT_EQ(status.code, code) << test_support::strip_escape_sequences(process.output());
    EXPECT_EQ(test_support::describe_terminal_state(process.terminal_state()),
              test_support::describe_terminal_state(process.initial_terminal_state()));
  }

  void save_login(std::string_view password) {
    ASSERT_TRUE(store_.save({std::string(customer_number), std::string(password)}));
  }

  // A record that is no saved login of this program, as another program could leave it.
  void save_corrupt_record() {
    const auto outcome = tavrell_test::run_process(
        {"secret-tool", "store", "--label=corrupt", "service", "tvx-invoice-downloader", "username", "default"},
        tavrell_test::current_environment(), "not json", 30s);
    ASSERT_TRUE(outcome.finished && outcome.exit_status == 0);
  }

  std::optional<credentials::Credentials> stored_login() {
    auto loaded = store_.load();
    EXPECT_TRUE(loaded.has_value());
    return loaded ? *loaded : std::nullopt;
  }

  fs::path data_dir() const { return sandbox_ / "data" / "tvx-invoice-downloader"; }
  fs::path invoice_dir() const { return sandbox_ / "home" / "Downloads" / "Tavrell"; }

  std::string log_text() const {
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(data_dir() / "logs", error)) {
      if (entry.is_regular_file()) text += testing::read_file_text(entry.path());
    }
    return text;
  }

  const std::string password_ = canary_password();
  testing::TempDir sandbox_;
  credentials::KeyringCredentialStore store_;
  std::optional<testing::SessionEntryLock> lock_;
  std::unique_ptr<test_portal::TestPortal> portal_;
  std::size_t cursor_ = 0;
};

TEST_F(ShellE2e, FirstRunAsksAndSavesTheLoginSecondRunUsesIt) {
  {
    PtyProcess first = start();
    expect_next(first, "Tavrell login check");
    log_in(first);
    expect_next(first, "Checking login...");
    expect_next(first, "Login successful. Login details saved securely.");
    choose(first, "Exit");
    expect_exit(first, 0);
  }
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), password_}));
  EXPECT_TRUE(log_text().contains("menu action selected")) << log_text();
  EXPECT_TRUE(log_text().contains("choice=Exit")) << log_text();

  PtyProcess second = start();
  expect_next(second, "Tavrell login check\r\n\r\nLogin successful.\r\n");
  choose(second, "Exit");
  expect_exit(second, 0);
  EXPECT_FALSE(test_support::strip_escape_sequences(second.output()).contains("Customer number or email:"));
}

TEST_F(ShellE2e, RejectedSavedLoginIsReplacedWhenTheUserAgrees) {
  save_login("an-old-password");
  PtyProcess process = start();
  expect_next(process, "The saved login details were rejected. Enter replacements?");
  process.send("y");
  process.send(NamedKey::Enter);
  log_in(process);
  expect_next(process, "Login successful. Login details saved securely.");
  choose(process, "Exit");
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), password_}));
}

TEST_F(ShellE2e, RejectedSavedLoginIsKeptWhenTheUserDeclines) {
  save_login("an-old-password");
  PtyProcess process = start();
  expect_next(process, "The saved login details were rejected. Enter replacements?");
  process.send("n");
  process.send(NamedKey::Enter);
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), "an-old-password"}));
}

TEST_F(ShellE2e, UnreadableStoreOffersALoginForThisSessionOnly) {
  save_corrupt_record();
  PtyProcess process = start();
  expect_next(process, "The saved login details are corrupt or unreadable.");
  expect_next(process, "Log in for this session without saving login details?");
  process.send(NamedKey::Enter);
  log_in(process);
  expect_next(process, "Login successful for this session only.");
  choose(process, "Exit");
  expect_exit(process, 0);
  const auto still_corrupt = store_.load();
  ASSERT_FALSE(still_corrupt.has_value()) << "the unreadable record was replaced";
}

TEST_F(ShellE2e, RejectedTypedLoginEndsWithThePortalMessageAndTheLogLocation) {
  PtyProcess process = start();
  type_line(process, "Customer number or email:", customer_number);
  type_line(process, "Password:", "wrong-" + password_);
  expect_next(process, "Checking login...");
  expect_next(process, "The customer number/email or password was rejected.");
  expect_next(process, fmt::format("More details are available in {}.", (data_dir() / "logs").string()));
  expect_exit(process, 1);
  EXPECT_EQ(stored_login(), std::nullopt);
  EXPECT_FALSE(log_text().contains("wrong-" + password_));
}

TEST_F(ShellE2e, FailedLoginWithoutLoggingSaysThatLoggingIsUnavailable) {
  const fs::path not_a_folder = sandbox_ / "data-file";
  testing::write_file_text(not_a_folder, "");
  PtyProcess process = start(not_a_folder);
  type_line(process, "Customer number or email:", customer_number);
  type_line(process, "Password:", "wrong-" + password_);
  expect_next(process, "The customer number/email or password was rejected.\r\nApplication logging is unavailable.");
  expect_exit(process, 1);
}

// Standard input that is no terminal: whichever prompt comes first fails, and the program
// ends with that stage's message and the log location.
TEST_F(ShellE2e, UnreadableTerminalEndsTheStageThatAsks) {
  struct Case {
    bool saved_login;
    std::string message;
  };
  const Case cases[] = {
      {false, "Could not read login details from the terminal."},
      {true, "Could not read a menu choice from the terminal."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.saved_login) save_login(password_);
    PtyProcess process = start(std::nullopt, true);
    expect_next(process, c.message + "\r\n" +
                             fmt::format("More details are available in {}.", (data_dir() / "logs").string()));
    expect_exit(process, 1);
  }
}

TEST_F(ShellE2e, EscapeAtTheFirstLoginPromptEndsQuietly) {
  PtyProcess process = start();
  expect_next(process, "Customer number or email:");
  process.send(NamedKey::Escape);
  // The prompt's own record of the answer, then nothing.
  expect_next(process, "<canceled>");
  expect_exit(process, 0);
  expect_nothing_more(process);
}

TEST_F(ShellE2e, CtrlCAtTheMenuEndsQuietly) {
  save_login(password_);
  PtyProcess process = start();
  expect_next(process, menu_help);
  process.send(NamedKey::CtrlC);
  expect_next(process, "<interrupted>");
  expect_exit(process, 0);
  expect_nothing_more(process);
}

TEST_F(ShellE2e, DownloadsNewInvoicesOnceAndFindsNothingPendingTheSecondTime) {
  save_login(password_);
  PtyProcess process = start();
  choose(process, "Download new invoices");
  expect_next(process, "Found: 2  Cached orders: 0  Skipped: 0  Pending: 2");
  expect_next(process, "Downloaded: 2  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0");
  choose(process, "Download new invoices");
  expect_next(process, "Found: 2  Cached orders: 2  Skipped: 2  Pending: 0");
  expect_next(process, "Downloaded: 0  Skipped: 2  Failed: 0  Naming warnings: 0  Discovery warnings: 0");
  choose(process, "Exit");
  expect_exit(process, 0);

  const std::string year = std::to_string(static_cast<int>(calendar::today_local().year()));
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(invoice_dir() / year)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files.size(), 2u);
  const std::string history = testing::read_file_text(data_dir() / "state.json");
  EXPECT_TRUE(history.contains("\"RE-1\"")) << history;
  EXPECT_TRUE(history.contains("\"RE-2\"")) << history;
}

TEST_F(ShellE2e, YearIsCheckedAtThePromptAndEscapeThereReturnsToTheMenu) {
  save_login(password_);
  PtyProcess process = start();
  choose(process, "Download invoices for a year");
  type_line(process, "Calendar year:", "abc");
  expect_next(process, "Enter a calendar year as a number.");
  for (int i = 0; i < 3; ++i) process.send(NamedKey::Backspace);
  process.send(" 2024 ");
  process.send(NamedKey::Enter);
  expect_next(process, "Found: 1  Cached orders: 0  Skipped: 0  Pending: 1");
  expect_next(process, "Downloaded: 1  Skipped: 0");
  choose(process, "Download invoices for a year");
  expect_next(process, "Calendar year:");
  process.send(NamedKey::Escape);
  choose(process, "Exit");
  expect_exit(process, 0);
  EXPECT_TRUE(fs::is_directory(invoice_dir() / "2024"));
}

TEST_F(ShellE2e, BrokenHistoryIsRefusedAndLeftAlone) {
  save_login(password_);
  fs::create_directories(data_dir());
  testing::write_file_text(data_dir() / "state.json", "{ broken");
  PtyProcess process = start();
  expect_next(process, "The download history file is malformed or has an unsupported schema.");
  expect_next(process, "Downloads and history clearing are unavailable until the download history is repaired.");
  expect_next(process, "More details are available in");
  choose(process, "Download new invoices");
  expect_next(process, "This action is unavailable because the download history could not be loaded.");
  choose(process, "Clear download history");
  expect_next(process, "This action is unavailable because the download history could not be loaded.");
  choose(process, "Exit");
  expect_exit(process, 0);
  EXPECT_EQ(testing::read_file_text(data_dir() / "state.json"), "{ broken");
}

TEST_F(ShellE2e, FolderThatCannotBeOpenedIsReportedAndTheMenuStays) {
  save_login(password_);
  const fs::path opener = sandbox_ / "bin" / "xdg-open";
  testing::write_file_text(opener, "#!/bin/sh\necho opening \"$1\"\nexit 1\n");
  fs::permissions(opener, fs::perms::owner_all);
  PtyProcess process = start();
  choose(process, "Open download folder");
  expect_next(process, "Could not open the invoice download folder.");
  choose(process, "Exit");
  expect_exit(process, 0);
  EXPECT_TRUE(fs::is_directory(invoice_dir()));
  EXPECT_FALSE(test_support::strip_escape_sequences(process.output()).contains("opening "))
      << "the opener's own output reached the terminal";
}

TEST_F(ShellE2e, LogOutForgetsTheSavedLogin) {
  save_login(password_);
  PtyProcess process = start();
  choose(process, "Log out");
  expect_next(process, "Logged out. Saved login details were removed.");
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), std::nullopt);
}

}  // namespace
}  // namespace tavrell_downloader::ui
