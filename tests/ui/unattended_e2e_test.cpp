// The program's command line and its unattended runs, through the real program (its
// test-portal build) as a scheduler or a script starts it: plain pipes, or a pseudo-terminal
// nobody types at, against the HTTPS test portal and a real Secret Service. One table per
// concern: what each option does, and what each exit status means.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "platform/file_lock.hpp"
#include "support/piped_run.hpp"
#include "support/private_keyring.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "ui/program_e2e_fixture.hpp"
#include "vendor/invoices/date_ranges.hpp"

namespace tavrell_downloader::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::PipedInput;
using test_support::PipedOutcome;
using test_support::ProgramRun;

constexpr std::string_view try_help = "Try 'tvx-invoice-downloader --help'.\n";
constexpr std::string_view save_login_advice = "Start tvx-invoice-downloader once in a terminal and save your login.\n";
constexpr const char* invoice_route = "/auftrag_rechnung.htm";
constexpr const char* overview_route = "/konto_tracking.htm";

std::string this_year() { return std::to_string(static_cast<int>(calendar::today_local().year())); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class UnattendedE2e : public ProgramE2e {
 protected:
  PipedOutcome run(const std::vector<std::string>& arguments, PipedInput input = PipedInput::Held) const {
    PipedOutcome outcome = test_support::run_piped(program, arguments, sandbox_->pty_options().environment, input);
    EXPECT_TRUE(outcome.finished) << "still running; output:\n" << outcome.output << outcome.error;
    return outcome;
  }

  // No invoice saved and no history, as before a first run; the logs stay.
  void forget_downloads() const {
    fs::remove_all(invoice_dir());
    fs::remove(data_dir() / "state.json");
  }

  // The files below the invoice folder, as paths relative to it.
  std::vector<std::string> saved_files() const {
    std::vector<std::string> files;
    if (!fs::exists(invoice_dir())) return files;
    for (const auto& entry : fs::recursive_directory_iterator(invoice_dir())) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(invoice_dir()).string());
    }
    std::ranges::sort(files);
    return files;
  }

  std::string location_line() const {
    return fmt::format("More details are available in {}.\n", sandbox_->app_paths().log_dir().string());
  }

};

// Help, version and every command line that cannot be run answer at once: no log file, no
// request to the portal, nothing asked.
TEST_F(UnattendedE2e, OptionsThatEndAtOnce) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string output;  // contained in standard output
    std::string error;   // standard error, whole
  };
  const int next_year = std::stoi(this_year()) + 1;
  const std::string year_range = fmt::format("--download-year: Enter a year from 1 through {}.\n", next_year - 1);
  const Case cases[] = {
      {{"--help"}, 0, "  --download-year YEAR", ""},
      {{"-h"}, 0, "  -q,--quiet", ""},
      {{"--download-new", "--help"}, 0, "Exit status", ""},
      {{"--version"}, 0, "tvx-invoice-downloader 0.1.0\n", ""},
      {{"--bogus"}, 2, "", "The following argument was not expected: --bogus\n"},
      {{"--download-new", "extra"}, 2, "", "The following argument was not expected: extra\n"},
      {{"--download-year"}, 2, "", "--download-year: 1 required YEAR missing\n"},
      {{"--download-year", "twenty"}, 2, "", "--download-year: Enter a calendar year as a number.\n"},
      {{"--download-year", "0"}, 2, "", year_range},
      {{"--download-year", std::to_string(next_year)}, 2, "", year_range},
      {{"--download-year", "2024", "--download-year", "2023"}, 2, "",
       "--download-year: At Most 1 required but received 2\n"},
      {{"--download-new", "--download-year", "2024"}, 2, "",
       "--download-new and --download-year cannot be used together.\n"},
      {{"--quiet"}, 2, "", "--quiet needs --download-new or --download-year.\n"},
      {{"--download-new=no"}, 2, "", "download-new was given a disallowed flag override\n"},
  };
  save_login(password_);
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.arguments, " ")));
    const PipedOutcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_TRUE(outcome.output.contains(c.output)) << outcome.output;
    if (c.code == 2) {
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(outcome.error, c.error + std::string(try_help));
    } else {
      EXPECT_EQ(outcome.error, "");
    }
    EXPECT_FALSE(fs::exists(data_dir())) << "the program made its data folder";
    EXPECT_TRUE(portal_->requests().empty()) << "the program asked the portal";
  }
  EXPECT_EQ(run({"--version"}).output, "tvx-invoice-downloader 0.1.0\n");
}

// Started without options by a script, the program says what to use before it signs in.
TEST_F(UnattendedE2e, TheInteractiveStartWithoutATerminalPointsToTheDownloadOption) {
  save_login(password_);
  for (const PipedInput input : {PipedInput::Closed, PipedInput::Ended, PipedInput::Held}) {
    SCOPED_TRACE(static_cast<int>(input));
    const PipedOutcome outcome = run({}, input);
    EXPECT_EQ(outcome.code, 1);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error,
              "tvx-invoice-downloader needs a terminal to ask for the login and show its menu.\n"
              "For scripts and schedulers use: tvx-invoice-downloader --download-new\n");
    EXPECT_TRUE(portal_->requests().empty()) << "the program signed in";
  }
}

// A successful run prints the Found line, each saved file and the summary, or with --quiet
// nothing at all, whatever its standard input is; it never waits for that input.
TEST_F(UnattendedE2e, ASuccessfulRunListsWhatItSavedOrStaysSilent) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    PipedInput input;
    bool quiet;
    bool range_line;  // only "new" chooses its range itself, and says which it was
  };
  const Case cases[] = {
      {"new, input held open", {"--download-new"}, PipedInput::Held, false, true},
      {"new quiet, input closed", {"--download-new", "-q"}, PipedInput::Closed, true, false},
      {"year quiet, input at its end", {"--quiet", "--download-year", this_year()}, PipedInput::Ended, true, false},
      {"year, input closed", {"--download-year=" + this_year()}, PipedInput::Closed, false, false},
  };
  save_login(password_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget_downloads();
    const PipedOutcome outcome = run(c.arguments, c.input);
    EXPECT_EQ(outcome.code, 0) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    const std::vector<std::string> files = saved_files();
    ASSERT_EQ(files.size(), 2U);
    if (c.quiet) {
      EXPECT_EQ(outcome.output, "");
    } else {
      std::vector<std::string> lines = lines_of(outcome.output);
      ASSERT_EQ(lines.size(), c.range_line ? 6U : 5U) << outcome.output;
      EXPECT_TRUE(lines[0].starts_with("Found: 2  Cached orders: 0  Skipped: 0  Pending: 2")) << lines[0];
      EXPECT_TRUE(lines[3].starts_with("Downloaded: 2  Skipped: 0  Failed: 0")) << lines[3];
      EXPECT_EQ(lines[4], "Saved in ~/Downloads/Tavrell/" + this_year() + ".");
      if (c.range_line) {
        EXPECT_TRUE(lines[5].starts_with("Checked orders from ")) << lines[5];
      }
      std::vector<std::string> listed(lines.begin() + 1, lines.begin() + 3);
      std::ranges::sort(listed);
      EXPECT_EQ(listed, files);
    }
  }
  EXPECT_EQ(stored_login(), (credentials::Credentials{std::string(customer_number), password_}));
  EXPECT_TRUE(
      log_text().contains("INFO tavrell_downloader::ui: unattended run started command=download-new quiet=false\n"))
      << log_text();
  EXPECT_TRUE(log_text().contains(
      fmt::format("unattended run started command=download-year year={} quiet=true\n", this_year())));
  EXPECT_TRUE(log_text().contains("INFO tavrell_downloader::ui: unattended run finished exit_status=0\n"));
}

// On a terminal nobody types at, the run neither reads keys nor draws: whole lines only, no
// escape sequence, no carriage return but the terminal's own before each line break.
TEST_F(UnattendedE2e, OnATerminalTheRunWritesWholeLinesAndReadsNothing) {
  save_login(password_);
  ProgramRun process(program, {"--download-new"}, sandbox_->pty_options());
  const test_support::ExitStatus status = process.process().wait_for_exit();
  EXPECT_EQ(status.code, 0) << process.text();
  const std::string& raw = process.process().output();
  EXPECT_FALSE(raw.contains('\x1b')) << raw;
  std::string without_line_ends = raw;
  std::erase(without_line_ends, '\n');
  EXPECT_EQ(std::ranges::count(without_line_ends, '\r'), std::ranges::count(raw, '\n')) << raw;
  EXPECT_TRUE(raw.contains("Downloaded: 2  Skipped: 0  Failed: 0")) << raw;
  EXPECT_EQ(test_support::describe_terminal_state(process.process().terminal_state()),
            test_support::describe_terminal_state(process.process().initial_terminal_state()));
}

// Each exit status of an unattended run, from the situation that leads to it.
TEST_F(UnattendedE2e, EveryExitStatusHasItsSituation) {
  struct Case {
    std::string name;
    std::function<void()> prepare;
    std::vector<std::string> arguments;
    int code;
    std::string output;  // standard output, whole
    std::string error;   // contained in standard error
    bool portal_asked;
  };
  std::optional<platform::FileLock> other_copy;
  const auto fail_first_invoice = [this] {
    test_portal::Fault fault;
    fault.status = 500;
    portal_->faults().add(invoice_route, fault, test_portal::Trigger::only(1));
  };
  const std::string error_500 = "Tavrell returned HTTP 500 Internal Server Error.";
  const auto recent_range = vendor::invoices::recent_date_range(calendar::today_local()).value();
  const Case cases[] = {
      {"nothing new", [this] { ASSERT_EQ(run({"--download-new", "-q"}).code, 0); }, {"--download-new"}, 0,
       "Found: 2  Cached orders: 2  Skipped: 2  Pending: 0\n"
       "Downloaded: 0  Skipped: 2  Failed: 0  Naming warnings: 0  Discovery warnings: 0\n"
       "Checked orders from " + calendar::format_iso_date(recent_range.start) + " to " +
           calendar::format_iso_date(recent_range.end) + ".\n",
       "", true},
      {"a failed invoice", fail_first_invoice, {"--download-new", "--quiet"}, 3, "", "failed: " + error_500, true},
      {"discovery fails", [this] {
         test_portal::Fault fault;
         fault.status = 500;
         // The overview read at sign-in stays whole; the listing's own read fails.
         portal_->faults().add(overview_route, fault, test_portal::Trigger::from(2));
       },
       {"--download-new", "-q"}, 1, "", "Could not discover invoices: " + error_500 + "\n" + location_line(), true},
      {"no saved login", [this] { ASSERT_TRUE(store_.remove()); }, {"--download-new"}, 4, "",
       "No login details are saved.\n" + std::string(save_login_advice) + location_line(), false},
      {"saved login rejected", [this] { save_login("an-old-password"); }, {"--download-new"}, 4, "",
       "The customer number/email or password was rejected.\n" + std::string(save_login_advice) + location_line(),
       true},
      {"another copy running",
       [&] {
         fs::create_directories(data_dir());
         auto lock = platform::lock_file_exclusively(data_dir() / "tvx-invoice-downloader.lock");
         ASSERT_TRUE(lock);
         other_copy.emplace(std::move(*lock));
       },
       {"--download-new"}, 5, "", "Another copy of tvx-invoice-downloader is already running.\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    save_login(password_);
    forget_downloads();
    portal_->faults().clear();
    other_copy.reset();
    c.prepare();
    const auto before = store_.load();
    portal_->clear_log();
    const PipedOutcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.code, c.code) << outcome.error;
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_TRUE(outcome.error.contains(c.error)) << outcome.error;
    EXPECT_EQ(store_.load(), before) << "the run changed the saved login";
    EXPECT_EQ(!portal_->requests().empty(), c.portal_asked);
    EXPECT_TRUE(log_text().contains(fmt::format("unattended run finished exit_status={}\n", c.code)))
        << log_text();
  }
}

// The credential store cannot be read: a locked collection, or no Secret Service at all.
// The run says so in the store's own words and how to put it right, and asks nothing.
TEST_F(UnattendedE2e, AnUnreadableCredentialStoreEndsWithStatusFour) {
  struct Case {
    std::string name;
    bool locked;  // a locked keyring; otherwise none on the bus
    std::string message;
  };
  const Case cases[] = {
      {"locked", true, "The operating-system credential store could not be accessed. It may be locked.\n"},
      {"unavailable", false, "The operating-system credential store is unavailable.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<testing::PrivateKeyring> keyring;
    std::optional<testing::PrivateBus> empty_bus;
    if (c.locked) {
      keyring.emplace();
      ASSERT_TRUE(keyring->store("tvx-invoice-downloader", "default",
                                 fmt::format(R"({{"identifier":"{}","password":"{}"}})", customer_number, password_)));
      ASSERT_TRUE(keyring->lock());
      sandbox_->set_environment("DBUS_SESSION_BUS_ADDRESS", keyring->bus_address());
    } else {
      empty_bus.emplace();
      sandbox_->set_environment("DBUS_SESSION_BUS_ADDRESS", empty_bus->address());
    }
    for (const PipedInput input : {PipedInput::Closed, PipedInput::Held}) {
      const PipedOutcome outcome = run({"--download-new", "-q"}, input);
      EXPECT_EQ(outcome.code, 4);
      EXPECT_EQ(outcome.output, "");
      EXPECT_EQ(outcome.error, c.message + std::string(save_login_advice) + location_line());
      EXPECT_TRUE(portal_->requests().empty());
    }
  }
}

// Ctrl+C, SIGTERM and SIGHUP end a run while an invoice arrives, as they end the
// interactive program: by the signal, with no temporary file left.
TEST_F(UnattendedE2e, ASignalEndsTheRunByThatSignal) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  save_login(password_);
  test_portal::Fault slow;
  slow.head_delay = 60s;
  portal_->faults().add(invoice_route, slow);
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    ProgramRun process(program, {"--download-new"}, sandbox_->pty_options());
    ASSERT_TRUE(process.expect_next("Pending: 2"));
    ASSERT_TRUE(process.process().wait_until([&] { return !portal_->requests_to(invoice_route).empty(); }));
    if (signal == SIGINT) {
      process.process().send(test_support::NamedKey::CtrlC);
    } else {
      ASSERT_EQ(::kill(process.process().pid(), signal), 0);
    }
    EXPECT_EQ(process.process().wait_for_exit().signal, signal) << process.text();
    EXPECT_TRUE(saved_files().empty()) << "a file was left behind";
    portal_->clear_log();
  }
}

}  // namespace
}  // namespace tavrell_downloader::ui
