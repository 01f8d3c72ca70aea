// The whole program (its test-portal build) in a real pseudo-terminal, against the HTTPS
// test portal and the session's real Secret Service, typed at like a user would. Each
// scenario gets its own HOME and XDG folders; every one ends with the terminal as it was
// and no log line holding the password.


#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/loopback_proxy.hpp"
#include "portal/sample_model.hpp"
#include "portal/served_portal.hpp"
#include "portal/test_portal.hpp"
#include "support/basic_authorization.hpp"
#include "support/download_invariants.hpp"
#include "support/file_text.hpp"
#include "support/silent_listener.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "support/scoped_mount.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"
#include "support/spawned_process.hpp"
#include "ui/program_e2e_fixture.hpp"

namespace tavrell_downloader::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::NamedKey;
using test_support::ProgramRun;

using test_support::canary_password;
constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";

// The program's data folder on a small file system of its own, which the test fills up when
// it likes. The log folder inside it stays a folder of the ordinary disk, so that the log can
// still tell what happened once the data folder is full.
class FullDisk {
 public:
  static std::expected<FullDisk, std::error_code> under(const paths::AppPaths& paths, const fs::path& log_home) {
    fs::create_directories(paths.data_dir());
    auto data = testing::ScopedMount::tmpfs(paths.data_dir(), 64 * 1024);
    if (!data) return std::unexpected(data.error());
    fs::create_directories(paths.log_dir());
    fs::create_directories(log_home);
    auto logs = testing::ScopedMount::bind(log_home, paths.log_dir());
    if (!logs) return std::unexpected(logs.error());
    return FullDisk(paths.data_dir(), std::move(*data), std::move(*logs));
  }

  void fill() const { testing::fill_file_system(data_dir_, "filler"); }

 private:
  FullDisk(fs::path data_dir, testing::ScopedMount data, testing::ScopedMount logs)
      : data_dir_(std::move(data_dir)), data_(std::move(data)), logs_(std::move(logs)) {}

  fs::path data_dir_;
  testing::ScopedMount data_;  // unmounted after the log folder on it
  testing::ScopedMount logs_;
};

class ShellE2e : public ProgramE2e {
 protected:
  void SetUp() override {
    ProgramE2e::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Stand-ins for programs the shell starts (the folder opener) go first on the search path.
    fs::create_directories(bin_dir());
    sandbox_->set_environment("PATH", bin_dir().string() + ":" + std::getenv("PATH"));
  }

  // `data_home` replaces the XDG data folder, the home of the history and the logs.
  ProgramRun start(std::optional<fs::path> data_home = std::nullopt, bool input_from_pipe = false) {
    test_support::PtyOptions options = sandbox_->pty_options();
    options.input_from_pipe = input_from_pipe;
    if (data_home) options.environment.emplace_back("XDG_DATA_HOME", data_home->string());
    return ProgramRun(program, std::move(options));
  }

  static void expect_nothing_more(const ProgramRun& run) {
    const std::string after = run.unread_text();
    EXPECT_EQ(after.find_first_not_of(" \r\n"), std::string::npos) << "unexpected output: " << after;
  }

  static void expect_exit(ProgramRun& run, int code) {
    const test_support::ExitStatus status = run.process().wait_for_exit();
    EXPECT_EQ(status.code, code) << run.text();
    EXPECT_EQ(test_support::describe_terminal_state(run.process().terminal_state()),
              test_support::describe_terminal_state(run.process().initial_terminal_state()));
  }

  // Signs in with a saved login, downloads the two new invoices and exits; the screen's text.
  std::string download_everything_with_a_saved_login() {
    save_login(password_);
    ProgramRun process = start();
    EXPECT_TRUE(process.choose("Download new invoices"));
    EXPECT_TRUE(process.expect_next("Downloaded: 2  Skipped: 0  Failed: 0"));
    // The sandbox's Downloads folder is below its HOME, as a user's is.
    EXPECT_TRUE(process.expect_next(
        fmt::format("Saved in ~/Downloads/Tavrell/{}.", static_cast<int>(calendar::today_local().year()))));
    EXPECT_TRUE(process.expect_next("Checked orders from "));
    EXPECT_TRUE(process.choose("Exit"));
    expect_exit(process, 0);
    return process.text();
  }

  // Signs in for this session only, as a user must whom no credential store answers.
  bool sign_in_for_this_session(ProgramRun& run) const {
    if (!run.expect_next("Log in for this session without saving login details?")) return false;
    run.process().send(NamedKey::Enter);
    return run.sign_in(customer_number, password_) && run.expect_next("Login successful for this session only.");
  }

  // A record that is no saved login of this program, as another program could leave it.
  void save_corrupt_record() {
    const auto outcome = tavrell_test::run_process(
        {"secret-tool", "store", "--label=corrupt", "service", "tvx-invoice-downloader", "username", "default"},
        tavrell_test::current_environment(), "not json", 30s);
    ASSERT_TRUE(outcome.finished && outcome.exit_status == 0);
  }

  fs::path bin_dir() const { return sandbox_->root() / "bin"; }
};

TEST_F(ShellE2e, FirstRunAsksAndSavesTheLoginSecondRunUsesIt) {
  {
    ProgramRun first = start();
    ASSERT_TRUE(first.expect_next("Tavrell login check"));
    ASSERT_TRUE(first.sign_in(customer_number, password_));
    ASSERT_TRUE(first.expect_next("Checking login..."));
    ASSERT_TRUE(first.expect_next("Login successful. Login details saved securely."));
    ASSERT_TRUE(first.choose("Exit"));
    expect_exit(first, 0);
  }
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), password_}));
  EXPECT_TRUE(log_text().contains("menu action selected")) << log_text();
  EXPECT_TRUE(log_text().contains("choice=Exit")) << log_text();
  EXPECT_TRUE(log_text().contains("INFO tavrell_downloader::ui: login started\n")) << log_text();
  EXPECT_TRUE(log_text().contains("login completed save_status=Saved\n")) << log_text();

  ProgramRun second = start();
  ASSERT_TRUE(second.expect_next("Tavrell login check\r\n\r\nLogin successful.\r\n"));
  ASSERT_TRUE(second.choose("Exit"));
  expect_exit(second, 0);
  EXPECT_FALSE(second.text().contains("Customer number or email:"));
  EXPECT_TRUE(log_text().contains("login completed save_status=AlreadySaved\n")) << log_text();
}

TEST_F(ShellE2e, RejectedSavedLoginIsReplacedWhenTheUserAgrees) {
  save_login("an-old-password");
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("The saved login details were rejected. Enter replacements?"));
  process.process().send("y");
  process.process().send(NamedKey::Enter);
  ASSERT_TRUE(process.sign_in(customer_number, password_));
  ASSERT_TRUE(process.expect_next("Login successful. Login details saved securely."));
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), password_}));
}

TEST_F(ShellE2e, RejectedSavedLoginIsKeptWhenTheUserDeclines) {
  save_login("an-old-password");
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("The saved login details were rejected. Enter replacements?"));
  process.process().send("n");
  process.process().send(NamedKey::Enter);
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), "an-old-password"}));
  EXPECT_TRUE(log_text().contains("WARN tavrell_downloader::ui: saved login details were rejected\n")) << log_text();
  EXPECT_FALSE(log_text().contains("operation failed")) << "a declined replacement is no failure";
}

TEST_F(ShellE2e, UnreadableStoreOffersALoginForThisSessionOnly) {
  save_corrupt_record();
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("The saved login details are corrupt or unreadable."));
  ASSERT_TRUE(process.expect_next("Log in for this session without saving login details?"));
  process.process().send(NamedKey::Enter);
  ASSERT_TRUE(process.sign_in(customer_number, password_));
  ASSERT_TRUE(process.expect_next("Login successful for this session only."));
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  const auto still_corrupt = store_.load();
  ASSERT_FALSE(still_corrupt.has_value()) << "the unreadable record was replaced";
  EXPECT_TRUE(log_text().contains("WARN tavrell_downloader::ui: operating-system credential store could not be read\n"))
      << log_text();
  EXPECT_TRUE(log_text().contains("login completed save_status=SessionOnly\n")) << log_text();
}

TEST_F(ShellE2e, RejectedTypedLoginEndsWithThePortalMessageAndTheLogLocation) {
  ProgramRun process = start();
  ASSERT_TRUE(process.answer("Customer number or email:", customer_number));
  ASSERT_TRUE(process.answer("Password:", "wrong-" + password_));
  ASSERT_TRUE(process.expect_next("Checking login..."));
  ASSERT_TRUE(process.expect_next("The customer number/email or password was rejected."));
  ASSERT_TRUE(process.expect_next(fmt::format("More details are available in {}.", (data_dir() / "logs").string())));
  expect_exit(process, 1);
  EXPECT_EQ(stored_login(), std::nullopt);
  EXPECT_FALSE(log_text().contains("wrong-" + password_));
  EXPECT_TRUE(log_text().contains("ERROR tavrell_downloader::logging: vendor operation failed operation=\"login\" "
                                  "error_kind=\"credentials_rejected\" http_status=0\n"))
      << log_text();
}

TEST_F(ShellE2e, FailedLoginWithoutLoggingSaysThatLoggingIsUnavailable) {
  const fs::path not_a_folder = sandbox_->root() / "data-file";
  testing::write_file_text(not_a_folder, "");
  ProgramRun process = start(not_a_folder);
  ASSERT_TRUE(process.answer("Customer number or email:", customer_number));
  ASSERT_TRUE(process.answer("Password:", "wrong-" + password_));
  ASSERT_TRUE(process.expect_next("The customer number/email or password was rejected.\r\nApplication logging is unavailable."));
  expect_exit(process, 1);
}

// With standard input not a terminal nobody could answer a prompt, whether or not a login is
// saved: the program says so before it signs in, and points to the option for scripts.
TEST_F(ShellE2e, StandardInputThatIsNoTerminalEndsBeforeTheLogin) {
  for (const bool saved_login : {false, true}) {
    SCOPED_TRACE(saved_login ? "login saved" : "no login saved");
    if (saved_login) save_login(password_);
    ProgramRun process = start(std::nullopt, true);
    ASSERT_TRUE(process.expect_next(
        "tvx-invoice-downloader needs a terminal to ask for the login and show its menu.\r\n"
        "For scripts and schedulers use: tvx-invoice-downloader --download-new\r\n"));
    expect_exit(process, 1);
    expect_nothing_more(process);
    EXPECT_FALSE(process.text().contains("Tavrell login check"));
    EXPECT_TRUE(portal_->requests().empty()) << "the program signed in";
    EXPECT_TRUE(log_text().contains("ERROR tavrell_downloader::ui: interactive start without a terminal\n"))
        << log_text();
  }
}

TEST_F(ShellE2e, EscapeAtTheFirstLoginPromptEndsQuietly) {
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("Customer number or email:"));
  process.process().send(NamedKey::Escape);
  // The prompt's own record of the answer, then nothing.
  ASSERT_TRUE(process.expect_next("<cancelled>"));
  expect_exit(process, 0);
  expect_nothing_more(process);
}

TEST_F(ShellE2e, CtrlCAtTheMenuEndsQuietly) {
  save_login(password_);
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next(menu_help));
  process.process().send(NamedKey::CtrlC);
  ASSERT_TRUE(process.expect_next("<interrupted>"));
  expect_exit(process, 0);
  expect_nothing_more(process);
}

TEST_F(ShellE2e, DownloadsNewInvoicesOnceAndFindsNothingPendingTheSecondTime) {
  save_login(password_);
  ProgramRun process = start();
  ASSERT_TRUE(process.choose("Download new invoices"));
  ASSERT_TRUE(process.expect_next("Found: 2  Cached orders: 0  Skipped: 0  Pending: 2"));
  ASSERT_TRUE(process.expect_next("Downloaded: 2  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0"));
  ASSERT_TRUE(process.choose("Download new invoices"));
  ASSERT_TRUE(process.expect_next("Found: 2  Cached orders: 2  Skipped: 2  Pending: 0"));
  ASSERT_TRUE(process.expect_next("Downloaded: 0  Skipped: 2  Failed: 0  Naming warnings: 0  Discovery warnings: 0"));
  ASSERT_TRUE(process.choose("Exit"));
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
  ProgramRun process = start();
  ASSERT_TRUE(process.choose("Download invoices for a year"));
  ASSERT_TRUE(process.answer("Calendar year:", "abc"));
  ASSERT_TRUE(process.expect_next("Enter a calendar year as a number."));
  for (int i = 0; i < 3; ++i) process.process().send(NamedKey::Backspace);
  process.process().send(" 2024 ");
  process.process().send(NamedKey::Enter);
  ASSERT_TRUE(process.expect_next("Found: 1  Cached orders: 0  Skipped: 0  Pending: 1"));
  ASSERT_TRUE(process.expect_next("Downloaded: 1  Skipped: 0"));
  ASSERT_TRUE(process.choose("Download invoices for a year"));
  ASSERT_TRUE(process.expect_next("Calendar year:"));
  process.process().send(NamedKey::Escape);
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  EXPECT_TRUE(fs::is_directory(invoice_dir() / "2024"));
}

TEST_F(ShellE2e, BrokenHistoryIsRefusedAndLeftAlone) {
  save_login(password_);
  fs::create_directories(data_dir());
  testing::write_file_text(data_dir() / "state.json", "{ broken");
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("The download history file is malformed or has an unsupported schema."));
  ASSERT_TRUE(process.expect_next("Downloads and history clearing are unavailable until the download history is repaired."));
  ASSERT_TRUE(process.expect_next("More details are available in"));
  ASSERT_TRUE(process.choose("Download new invoices"));
  ASSERT_TRUE(process.expect_next("This action is unavailable because the download history could not be loaded."));
  ASSERT_TRUE(process.choose("Clear download history"));
  ASSERT_TRUE(process.expect_next("This action is unavailable because the download history could not be loaded."));
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  EXPECT_EQ(testing::read_file_text(data_dir() / "state.json"), "{ broken");
}

TEST_F(ShellE2e, FolderThatCannotBeOpenedIsReportedAndTheMenuStays) {
  save_login(password_);
  const fs::path opener = bin_dir() / "xdg-open";
  testing::write_file_text(opener, "#!/bin/sh\necho opening \"$1\"\nexit 1\n");
  fs::permissions(opener, fs::perms::owner_all);
  ProgramRun process = start();
  ASSERT_TRUE(process.choose("Open download folder"));
  ASSERT_TRUE(process.expect_next("Could not open the invoice download folder."));
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  EXPECT_TRUE(fs::is_directory(invoice_dir()));
  EXPECT_FALSE(process.text().contains("opening "))
      << "the opener's own output reached the terminal";
}

TEST_F(ShellE2e, LogOutForgetsTheSavedLogin) {
  save_login(password_);
  ProgramRun process = start();
  ASSERT_TRUE(process.choose("Log out"));
  ASSERT_TRUE(process.expect_next("Logged out. Saved login details were removed."));
  expect_exit(process, 0);
  EXPECT_EQ(stored_login(), std::nullopt);
}


// Enter alone takes each question's default: No where yes would replace or forget something,
// Yes where it only lets the user go on. (Yes for a login for this session only is shown by
// UnreadableStoreOffersALoginForThisSessionOnly.)
TEST_F(ShellE2e, EnterAloneTakesEachQuestionsDefault) {
  const std::string year = std::to_string(static_cast<int>(calendar::today_local().year()));
  struct Case {
    std::string name;
    std::string saved_password;  // "" for the right one
    std::vector<std::pair<std::string, std::string>> menu_steps;  // entry to choose, then answers
    std::string question;
    std::string follows;  // what the default leads to
    std::string never;    // what it must not do
  };
  const Case cases[] = {
      {"redownload", "", {{"Redownload invoices for a year", year}}, "invoices again?", std::string(menu_help),
       "Found:"},
      {"clear history", "", {{"Clear download history", ""}}, "Clear all download history?", std::string(menu_help),
       "Download history cleared."},
      {"replace a rejected login", "an-old-password", {}, "The saved login details were rejected. Enter replacements?",
       "Customer number or email:", "More details are available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save_login(c.saved_password.empty() ? password_ : c.saved_password);
    ProgramRun process = start();
    for (const auto& [entry, answer] : c.menu_steps) {
      ASSERT_TRUE(process.choose(entry));
      if (!answer.empty()) {
        ASSERT_TRUE(process.answer("Calendar year:", answer));
      }
    }
    ASSERT_TRUE(process.expect_next(c.question));
    process.process().send(NamedKey::Enter);
    ASSERT_TRUE(process.expect_next(c.follows));
    process.process().send(NamedKey::CtrlC);
    expect_exit(process, 0);
    EXPECT_FALSE(process.text().contains(c.never)) << process.text();
  }
}

// The history cannot be written when the user clears it, for each step of the save that can
// refuse: the step's message, the log hint and the log record; the menu stays, and the data
// folder keeps no half-written history.
TEST_F(ShellE2e, ClearingAHistoryThatCannotBeWrittenIsReportedAndTheMenuStays) {
  enum class Obstacle { FolderInPlaceOfTheFile, ReadOnlyDataFolder, FullDisk };
  struct Case {
    std::string name;
    Obstacle obstacle;
    std::string message;
  };
  const Case cases[] = {
      {"a folder in place of the file", Obstacle::FolderInPlaceOfTheFile,
       "Could not publish the download history file."},
      {"a read-only data folder", Obstacle::ReadOnlyDataFolder, "Could not create a temporary download history file."},
      {"a full disk", Obstacle::FullDisk, "Could not write the download history."},
  };
  save_login(password_);
  std::vector<std::string> skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::ProgramSandbox sandbox(portal_->base_url(), test_portal::TestPortal::ca_file());
    const paths::AppPaths paths = sandbox.app_paths();
    std::optional<FullDisk> disk;
    if (c.obstacle == Obstacle::ReadOnlyDataFolder) {
      // Root writes into any folder; the owner of a read-only one cannot.
      const auto user = test_support::unknown_user();
      if (!user) {
        skipped.push_back(c.name + " (needs root to run the program as another user)");
        continue;
      }
      sandbox.run_as(*user);
    }
    if (c.obstacle == Obstacle::FullDisk) {
      if (::geteuid() != 0) {
        skipped.push_back(c.name + " (needs root to mount a small file system)");
        continue;
      }
      auto mounted = FullDisk::under(paths, sandbox.root() / "logs");
      if (!mounted) {
        const std::string why = c.name + " (mounting a small file system was refused: " + mounted.error().message() + ")";
        if (testing::inside_throwaway_session()) ADD_FAILURE() << why;
        skipped.push_back(why);
        continue;
      }
      disk.emplace(std::move(*mounted));
    }

    ProgramRun process(program, sandbox);
    if (c.obstacle == Obstacle::ReadOnlyDataFolder) {
      ASSERT_TRUE(sign_in_for_this_session(process));
    }
    // The history is loaded by the time the menu shows.
    ASSERT_TRUE(process.process().wait_for_text(menu_help));
    switch (c.obstacle) {
      case Obstacle::FolderInPlaceOfTheFile: fs::create_directories(paths.state_file()); break;
      case Obstacle::ReadOnlyDataFolder: fs::permissions(paths.data_dir(), fs::perms(0555)); break;
      case Obstacle::FullDisk: disk->fill(); break;
    }
    ASSERT_TRUE(process.choose("Clear download history"));
    ASSERT_TRUE(process.answer("Clear all download history?", "y"));
    ASSERT_TRUE(process.expect_next(fmt::format("Could not clear download history: {}\r\nMore details are available in {}.",
                                                c.message, paths.log_dir().string())));
    ASSERT_TRUE(process.choose("Exit"));
    expect_exit(process, 0);
    const std::string log = testing::read_all_files_below(paths.log_dir());
    EXPECT_TRUE(log.contains("ERROR tavrell_downloader::ui: download history could not be cleared\n")) << log;
    EXPECT_FALSE(log.contains(password_));
    for (const auto& entry : fs::directory_iterator(paths.data_dir())) {
      EXPECT_FALSE(test_support::is_temporary_name(entry.path())) << "left behind: " << entry.path();
    }
    EXPECT_FALSE(fs::is_regular_file(paths.state_file()));
  }
  if (!skipped.empty()) GTEST_SKIP() << fmt::format("not run: {}", fmt::join(skipped, "; "));
}

// The log folder vanishes while the program runs (the user cleared it out): the program says
// once that logging stopped, and the download command's failures no longer send the user to
// a log that does not hold them.
TEST_F(ShellE2e, WithItsLogGoneTheDownloadCommandNoLongerPointsThere) {
  struct Case {
    std::string name;
    std::string route;
    test_portal::Trigger trigger;
    std::string failure;
  };
  const std::string error_500 = "Tavrell returned HTTP 500 Internal Server Error.";
  const Case cases[] = {
      // The overview read at sign-in stays whole; the listing's own read fails.
      {"discovery stops", "/konto_tracking.htm", test_portal::Trigger::from(2),
       "Could not discover invoices: " + error_500},
      {"invoices fail", "/auftrag_rechnung.htm", test_portal::Trigger::every(),
       "Downloaded: 0  Skipped: 0  Failed: 2  Naming warnings: 0  Discovery warnings: 0"},
  };
  save_login(password_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_portal::Fault fault;
    fault.status = 500;
    portal_->faults().clear();
    portal_->faults().add(c.route, fault, c.trigger);
    const fs::path data_home = sandbox_->root() / ("data-" + c.name);
    const fs::path log_dir = data_home / "tvx-invoice-downloader" / "logs";
    ProgramRun process = start(data_home);
    ASSERT_TRUE(process.process().wait_for_text(menu_help));
    fs::remove_all(log_dir);
    ASSERT_TRUE(process.choose("Download new invoices"));
    ASSERT_TRUE(process.expect_next("Warning: application logging stopped working."));
    ASSERT_TRUE(process.expect_next(c.failure));
    ASSERT_TRUE(process.choose("Exit"));
    expect_exit(process, 0);
    EXPECT_FALSE(process.text().contains("More details are available")) << process.text();
    EXPECT_FALSE(fs::exists(log_dir)) << "a log came back that the program no longer points to";
  }
}

// --- As a user the system does not know -----------------------------------------------------

// No entry in the password database and no HOME (a container started with a bare numeric
// user, a service with a scrubbed environment): there is no folder for the invoices. The
// login comes first all the same; then the run ends with the folder error, where the log is,
// and status 1.
TEST_F(ShellE2e, FoldersThatCannotBeFoundEndTheRunAfterTheLogin) {
  const auto user = test_support::unknown_user();
  if (!user) GTEST_SKIP() << "needs root to run the program as a user the system does not know";
  struct Case {
    std::string name;
    bool data_home;  // XDG_DATA_HOME still names a folder for the history and the log
    std::string message;
    std::string location;
  };
  const Case cases[] = {
      {"a data folder but no home", true, "The operating system user directories are unavailable.",
       fmt::format("More details are available in {}.", (data_dir() / "logs").string())},
      {"no folder at all", false, "The operating system application data directory is unavailable.",
       "Application logging is unavailable."},
  };
  sandbox_->set_environment("HOME", std::nullopt);
  sandbox_->run_as(*user);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string log_before = log_text();
    test_support::PtyOptions options = sandbox_->pty_options();
    if (!c.data_home) options.environment.emplace_back("XDG_DATA_HOME", std::nullopt);
    ProgramRun process(program, std::move(options));
    ASSERT_TRUE(sign_in_for_this_session(process));
    ASSERT_TRUE(process.expect_next(c.message + "\r\n" + c.location));
    expect_exit(process, 1);
    expect_nothing_more(process);
    if (c.data_home) {
      EXPECT_TRUE(log_text().contains(
          "ERROR tavrell_downloader::logging: operation failed operation=\"interactive menu\"\n"))
          << log_text();
    } else {
      EXPECT_EQ(log_text(), log_before) << "a log was written somewhere after all";
    }
  }
}

// --- Without a desktop session ----------------------------------------------------------------

// A newcomer's shell without HOME and without a session bus: GLib and libsecret have things
// to say about that, and they belong in the log; the screen keeps to the program's texts.
TEST(ShellWithoutDesktop, LibraryMessagesStayOffTheScreen) {
  ASSERT_TRUE(fs::exists(program)) << program << " is missing: build the whole project first";
  test_portal::TestPortal portal(test_portal::three_order_model(calendar::today_local(), canary_password()),
                                 test_portal::PortalOptions{.https = true});
  test_support::ProgramSandbox sandbox(portal.base_url(), test_portal::TestPortal::ca_file());
  sandbox.set_environment("HOME", std::nullopt);
  sandbox.set_environment("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
  ProgramRun process(program, sandbox);
  ASSERT_TRUE(process.expect_next("The operating-system credential store is unavailable."));
  ASSERT_TRUE(process.expect_next("Log in for this session without saving login details?"));
  process.process().send(NamedKey::Escape);
  EXPECT_EQ(process.process().wait_for_exit().code, 0);
  for (const std::string_view foreign : {"GLib", "libsecret", "GLib-GIO", "WARNING", "CRITICAL", "**"}) {
    EXPECT_FALSE(process.text().contains(foreign)) << process.text();
  }
}

// --- Behind a proxy ---------------------------------------------------------------------------

// An office network's proxy with a login of its own: the whole run goes through it (a tunnel
// per connection), none of it past it, and its password shows up nowhere.
TEST_F(ShellE2e, DownloadsThroughTheProxyAndNeverDirectly) {
  test_portal::LoopbackProxy proxy;
  const std::string proxy_password = canary_password();
  sandbox_->set_environment("https_proxy",
                            fmt::format("http://office:{}@127.0.0.1:{}", proxy_password, proxy.port()));
  const std::string screen = download_everything_with_a_saved_login();

  const auto requests = proxy.requests();
  ASSERT_FALSE(requests.empty());
  const std::string tunnel = fmt::format("CONNECT localhost:{} HTTP/1.1", portal_->port());
  for (const auto& request : requests) {
    EXPECT_EQ(request.request_line, tunnel);
    EXPECT_EQ(request.proxy_authorization, testing::basic_authorization("office", proxy_password));
  }
  EXPECT_EQ(portal_->connection_count(), requests.size()) << "a connection reached the portal directly";
  EXPECT_FALSE(portal_->requests_to("/auftrag_rechnung.htm").empty());
  EXPECT_TRUE(log_text().contains(fmt::format("connecting through a proxy proxy=\"http://127.0.0.1:{}\"", proxy.port())))
      << log_text();
  EXPECT_FALSE(screen.contains(proxy_password));
  EXPECT_FALSE(testing::read_all_files_below(sandbox_->root()).contains(proxy_password));
}

TEST_F(ShellE2e, NoProxyNamingThePortalGoesDirect) {
  test_portal::LoopbackProxy proxy;
  sandbox_->set_environment("https_proxy", proxy.url());
  sandbox_->set_environment("no_proxy", "example.com,localhost");
  download_everything_with_a_saved_login();
  EXPECT_TRUE(proxy.requests().empty());
  EXPECT_TRUE(log_text().contains("connecting without a proxy variable=\"no_proxy\"")) << log_text();
}

// A proxy that will not carry the run: the user gets the usual network message, the log
// says the proxy stood in the way and how it answered.
TEST_F(ShellE2e, ARefusingProxyEndsTheLoginWithTheNetworkError) {
  struct Case {
    std::string name;
    std::optional<test_portal::LoopbackProxy::Answer> answer;  // nothing: not listening
    int tunnel_status;
  };
  const Case cases[] = {
      {"407", test_portal::LoopbackProxy::Answer::AuthenticationRequired, 407},
      {"403", test_portal::LoopbackProxy::Answer::Forbidden, 403},
      {"connection refused", std::nullopt, 0},
  };
  save_login(password_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_portal::LoopbackProxy proxy;
    if (c.answer) {
      proxy.set_answer(*c.answer);
    } else {
      proxy.stop_listening();
    }
    const fs::path data_home = sandbox_->root() / ("data-" + c.name);
    sandbox_->set_environment("https_proxy", proxy.url());
    ProgramRun process = start(data_home);
    ASSERT_TRUE(process.expect_next("Could not connect to Tavrell or read its response.\r\n"
                                    "Cause: the proxy refused the connection. "
                                    "Check the network connection and the proxy settings."));
    expect_exit(process, 1);
    EXPECT_EQ(portal_->connection_count(), 0u);
    const std::string log = testing::read_all_files_below(data_home);
    EXPECT_TRUE(log.contains(fmt::format("request through proxy failed proxy=\"http://127.0.0.1:{}\" tunnel_status={}",
                                         proxy.port(), c.tunnel_status)))
        << log;
    EXPECT_TRUE(log.contains("error_kind=\"vendor_network\"")) << log;
    EXPECT_TRUE(log.contains(" cause=proxy_refused")) << log;
  }
}

// --- A portal that closes idle connections ---------------------------------------------------

// The user sits at the menu long enough for the portal to close the idle connection (with a
// TLS close_notify, as most servers do), then gives a command; again and again in one run,
// far more often than the HTTP library would reconnect one handle on its own.
TEST_F(ShellE2e, EveryCommandAfterTheMenuSatIdleSucceeds) {
  test_portal::TestPortal portal(test_portal::three_order_model(calendar::today_local(), password_),
                                 {.https = true, .keep_alive_seconds = 1});
  save_login(password_);
  test_support::PtyOptions options = sandbox_->pty_options();
  options.environment.emplace_back("TVX_TEST_PORTAL_URL", portal.base_url());
  ProgramRun process(program, std::move(options));
  constexpr int commands = 50;
  for (int command = 1; command <= commands; ++command) {
    SCOPED_TRACE(fmt::format("command {}", command));
    // Every connection so far has been closed by the portal: the next request finds its
    // connection dead.
    ASSERT_TRUE(test_portal::wait_for_closed_connections(portal, portal.connection_count()));
    ASSERT_TRUE(process.choose("Download new invoices"));
    ASSERT_TRUE(process.expect_next(command == 1 ? "Downloaded: 2  Skipped: 0  Failed: 0"
                                                 : "Downloaded: 0  Skipped: 2  Failed: 0"));
  }
  ASSERT_TRUE(process.choose("Exit"));
  expect_exit(process, 0);
  EXPECT_FALSE(process.text().contains("Could not connect")) << process.text();
  EXPECT_GE(portal.connection_count(), static_cast<std::size_t>(commands));
}

// --- A portal that cannot be reached ----------------------------------------------------------

// The portal's message stays as it is; the line below it says why in plain words and what to
// check, and the log names the HTTP library's own code and text, so that a refused, a
// resolution failure, a time-out and a refused certificate can be told apart there.
TEST_F(ShellE2e, AnUnreachablePortalIsReportedWithItsCause) {
  struct Case {
    std::string name;
    std::string base_url;
    std::string message;
    std::string cause;
    std::string log_fields;
  };
  const std::string network = "Could not connect to Tavrell or read its response.";
  const std::string hint = " Check the network connection and the proxy settings.";
  std::string nobody_listens;
  {
    test_portal::TestPortal gone(test_portal::Model{}, {.https = true});
    nobody_listens = gone.base_url();
  }
  test_support::SilentListener silent;
  test_portal::TestPortal untrusted(test_portal::three_order_model(calendar::today_local(), password_),
                                    {.https = true, .certificate = test_portal::ServerCertificate::Untrusted});
  const Case cases[] = {
      {"refused", nobody_listens, network, "Cause: Tavrell's server refused the connection." + hint,
       "curl_code=CURLE_COULDNT_CONNECT curl_error=\"Couldn't connect to server\" os_errno=111 cause=connection_refused"},
      {"unresolvable", "https://portal.invalid/", network,
       "Cause: the name of Tavrell's server could not be resolved." + hint,
       "curl_code=CURLE_COULDNT_RESOLVE_HOST curl_error=\"Couldn't resolve host name\" os_errno=0 "
       "cause=name_not_resolved"},
      {"timed out", silent.https_base_url(), "The connection to Tavrell timed out.",
       "Cause: Tavrell's server did not answer in time." + hint,
       "curl_code=CURLE_OPERATION_TIMEDOUT curl_error=\"Timeout was reached\""},
      {"untrusted certificate", untrusted.base_url(), network, "Cause: the server's certificate is not trusted." + hint,
       "curl_code=CURLE_PEER_FAILED_VERIFICATION curl_error=\"SSL peer certificate or SSH remote key was not OK\" "
       "os_errno=0 cause=certificate_not_trusted"},
  };
  save_login(password_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data_home = sandbox_->root() / ("data-" + c.name);
    test_support::PtyOptions options = sandbox_->pty_options();
    options.environment.emplace_back("XDG_DATA_HOME", data_home.string());
    options.environment.emplace_back("TVX_TEST_PORTAL_URL", c.base_url);
    ProgramRun process(program, std::move(options));
    ASSERT_TRUE(process.expect_next(c.message + "\r\n" + c.cause, 60s));
    ASSERT_TRUE(process.expect_next("More details are available in"));
    expect_exit(process, 1);
    const std::string log = testing::read_all_files_below(data_home);
    EXPECT_TRUE(log.contains("request failed method=GET url=\"" + c.base_url + "\" " + c.log_fields))
        << log;
  }
}

// --- A hostile answer -------------------------------------------------------------------------

// A sign-in page that never ends: the program stops reading at its page limit, says it could
// not read the answer, and stays small while doing so.
TEST_F(ShellE2e, AnEndlessPageEndsTheLoginWithBoundedMemory) {
  test_portal::Fault endless;
  endless.endless_body = true;
  portal_->faults().add("/", endless);
  save_login(password_);
  ProgramRun process = start();
  ASSERT_TRUE(process.expect_next("Could not connect to Tavrell or read its response.", 60s));
  expect_exit(process, 1);
  EXPECT_TRUE(log_text().contains("page larger than the limit limit_bytes=16777216")) << log_text();
  rusage usage{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
  // ru_maxrss is in KiB: a correctness bound far above a normal run, far below an unbounded one.
  RecordProperty("peak_resident_kib", static_cast<int>(usage.ru_maxrss));
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory and quarantine say nothing about the program's own needs.
  EXPECT_LT(usage.ru_maxrss, 64 * 1024) << "peak resident memory of the program, KiB";
#endif
}

}  // namespace
}  // namespace tavrell_downloader::ui
