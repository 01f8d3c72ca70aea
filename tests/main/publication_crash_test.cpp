// The whole program (its test-portal build) killed with SIGKILL at each step of publishing an
// invoice and of saving the history, or interrupted (Ctrl+C, SIGTERM, SIGHUP) while an
// invoice arrives, then started again in the same folders. Whatever the moment of the kill:
// a final name holds only a complete invoice, the history parses and names only invoices
// whose files are complete, the user's own files stay as they were, the password is in no
// file, and the restart finishes the work and leaves no temporary file at all. A run killed
// with SIGKILL may leave its temporary file behind (nothing can delete it at that moment);
// those are counted, and the restart must have removed them. An interrupted run deletes its
// own.
//
// Each kill point runs TVX_CRASH_RUNS times (by default 50, and 300 for each interruption:
// a rare race needs that many to show), the kill hitting each invoice or history save in
// turn; half of the restarts download new invoices, half download the year again. An
// interrupted run must also leave the screen without its progress line, the terminal as it
// was, and one log record naming the signal.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/pdf_body.hpp"
#include "portal/test_portal.hpp"
#include "state/download_state.hpp"
#include "support/download_invariants.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/secret_service_session.hpp"
#include "support/session_entry_lock.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::DownloadAllowances;
using test_support::DownloadInvariants;
using test_support::FolderEntry;
using test_support::ProgramRun;
using test_support::ProgramSandbox;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
using test_support::canary_password;
constexpr std::string_view customer_number = "100200";
constexpr std::string_view invoice_route = "/auftrag_rechnung.htm";
// Large enough to arrive in several pieces, small enough to keep a thousand runs quick.
constexpr std::uint64_t invoice_size = 48 * 1024;

struct ServedInvoice {
  std::string id;
  std::string number;
};

const std::vector<ServedInvoice> served_invoices{{"RE-1", "26001-1"}, {"RE-2", "26001-2"}, {"RE-3", "26001-3"}};

// The bytes the portal serves for each invoice, by id.
std::map<std::string, std::string> served_bytes() {
  std::map<std::string, std::string> served;
  for (const auto& invoice : served_invoices) {
    const test_portal::PdfBody body(invoice.number, invoice_size);
    std::string bytes(body.size(), '\0');
    body.read(0, bytes);
    served.emplace(invoice.id, std::move(bytes));
  }
  return served;
}

int this_year() { return static_cast<int>(calendar::today_local().year()); }

// One order of today with three invoices: a run passes each invoice step three times and
// saves the history four times (the order's invoice list first, then once per invoice).
test_portal::Model portal_model(const std::string& password) {
  test_portal::Account account{std::string(customer_number), "kunde@example.com", password, {}};
  test_portal::Order order{fmt::format("{}00001", this_year()), "A-1", calendar::today_local(), std::nullopt,
                           "Versendet", "880001", {}};
  for (const auto& invoice : served_invoices) {
    order.invoices.push_back({invoice.id, invoice.number, test_portal::InvoiceKind::Final, invoice_size});
  }
  account.orders.push_back(std::move(order));
  return test_portal::Model{{account}};
}


// TVX_CRASH_RUNS when set (CI and the sanitizer build use fewer runs), else the point's own
// count.
unsigned runs_per_point(unsigned own_count) {
  const char* text = std::getenv("TVX_CRASH_RUNS");
  if (text == nullptr || *text == '\0') return own_count;
  return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

// Where a run is killed, and what the folders must hold right after the kill when it is the
// n-th time the program passes the point. These counts show that the kill hit the step it
// names: invoice files under final names (n + published_offset), invoices in the history
// (n + recorded_offset, at least 0), temporary files beside the invoices (and how many of
// them hold a whole invoice) and beside the history.
struct KillPoint {
  std::string_view name;  // the crash point, or what ends the run while an invoice arrives
  unsigned passes;        // how often one run passes it; n cycles through 1..passes
  int published_offset = 0;
  int recorded_offset = 0;
  std::size_t invoice_temporaries = 0;
  std::size_t whole_invoice_temporaries = 0;
  std::size_t history_temporaries = 0;
  // Ended from outside after a random delay while the portal holds an invoice's body back,
  // instead of at a crash point, by `signal` (or by Ctrl+C typed on the terminal). What the
  // folders hold then is not known in advance, except that an interrupted run (any signal
  // but SIGKILL) leaves no temporary file.
  bool from_outside = false;
  int signal = SIGKILL;
  bool typed = false;
};

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }

const KillPoint kill_points[] = {
    {"before_invoice_temporary_file", 3, -1, -1, 0, 0, 0, false},
    {"after_first_invoice_chunk", 3, -1, -1, 1, 0, 0, false},
    {"after_invoice_file_sync", 3, -1, -1, 1, 1, 0, false},
    {"after_invoice_rename", 3, 0, -1, 0, 0, 0, false},
    {"after_invoice_folder_sync", 3, 0, -1, 0, 0, 0, false},
    {"after_history_written", 4, -1, -2, 0, 0, 1, false},
    {"after_history_file_sync", 4, -1, -2, 0, 0, 1, false},
    {"after_history_rename", 4, -1, -1, 0, 0, 0, false},
    {"after_history_folder_sync", 4, -1, -1, 0, 0, 0, false},
    {.name = "outside_during_invoice_body", .passes = 3, .from_outside = true},
    {.name = "ctrl_c_during_invoice_body", .passes = 3, .from_outside = true, .signal = SIGINT, .typed = true},
    {.name = "sigterm_during_invoice_body", .passes = 3, .from_outside = true, .signal = SIGTERM},
    {.name = "sighup_during_invoice_body", .passes = 3, .from_outside = true, .signal = SIGHUP},
};

// The user's own files, there before the program first starts; the invariants check that
// they stay as they were.
void add_user_files(const paths::AppPaths& paths) {
  const fs::path year_dir = paths.invoice_dir() / std::to_string(this_year());
  fs::create_directories(year_dir);
  testing::write_file_text(year_dir / "Notizen.txt", "Rechnungen bitte bis Monatsende prüfen.\n");
  testing::write_file_text(paths.invoice_dir() / "Rechnung_alt.pdf", "%PDF-1.4 an invoice kept from elsewhere\n");
}


// Where the work stood when the program stopped: beside the invariants, these counts show
// which step a kill hit.
struct Progress {
  std::size_t published = 0;  // complete invoices under final names
  std::size_t recorded = 0;   // invoices in the history
  std::set<fs::path> invoice_temporaries;
  std::size_t whole_invoice_temporaries = 0;
  std::set<fs::path> history_temporaries;

  std::set<fs::path> temporaries() const {
    std::set<fs::path> all = invoice_temporaries;
    all.insert(history_temporaries.begin(), history_temporaries.end());
    return all;
  }
};

Progress look_at(const paths::AppPaths& paths, const std::map<std::string, std::string>& served) {
  const auto is_served = [&](const FolderEntry& entry) {
    if (entry.type != FolderEntry::Type::File) return false;
    return std::any_of(served.begin(), served.end(), [&](const auto& invoice) { return invoice.second == entry.content; });
  };
  Progress progress;
  for (const auto& [name, entry] : test_support::read_folder_tree(paths.invoice_dir())) {
    if (test_support::is_temporary_name(name)) {
      progress.invoice_temporaries.insert(name);
      if (is_served(entry)) ++progress.whole_invoice_temporaries;
    } else if (is_served(entry)) {
      ++progress.published;
    }
  }
  for (const auto& [name, entry] : test_support::read_folder_tree(paths.state_file().parent_path())) {
    if (test_support::is_temporary_name(name)) progress.history_temporaries.insert(name);
  }
  if (const auto history = state::DownloadState::load(paths)) progress.recorded = history->downloaded_invoices().size();
  return progress;
}

struct Summary {
  std::size_t downloaded = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
};

std::optional<Summary> last_summary(const std::string& text) {
  static const std::regex line{R"(Downloaded: (\d+)  Skipped: (\d+)  Failed: (\d+))"};
  std::optional<Summary> summary;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
    summary = Summary{std::stoul((*it)[1]), std::stoul((*it)[2]), std::stoul((*it)[3])};
  }
  return summary;
}

// Totals of one kill point over all its runs.
struct Tally {
  unsigned runs = 0;
  std::size_t leftover_temporaries = 0;
  std::size_t violation_count = 0;
  std::vector<std::string> first_violations;

  void add(unsigned run, const std::vector<std::string>& violations) {
    for (const auto& violation : violations) {
      if (first_violations.size() < 10) first_violations.push_back(fmt::format("run {}: {}", run, violation));
    }
    violation_count += violations.size();
  }
};

class PublicationCrash : public ::testing::TestWithParam<KillPoint> {
 protected:
  void SetUp() override {
    TVX_REQUIRE_SECRET_SERVICE();
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal";
    lock_.emplace();
    // A saved login takes each run straight to the menu.
    ASSERT_TRUE(store_.save({std::string(customer_number), password_}));
    portal_ = std::make_unique<test_portal::TestPortal>(portal_model(password_),
                                                        test_portal::PortalOptions{.https = true});
  }

  void TearDown() override {
    if (lock_) (void)store_.remove();
  }

  // Starts a download of new invoices and kills the program at the n-th pass of the point;
  // what it wrote to the terminal until then.
  std::string run_until_killed(const ProgramSandbox& sandbox, const KillPoint& point, unsigned n, std::mt19937& random,
                        std::vector<std::string>& violations) {
    portal_->clear_log();
    test_support::PtyOptions options = sandbox.pty_options();
    if (!point.from_outside) options.environment.emplace_back("TVX_TEST_KILL_AT", fmt::format("{}:{}", point.name, n));
    ProgramRun run(program, std::move(options));
    if (run.choose("Download new invoices") && point.from_outside) end_during_body(run.process(), point, n, random);
    const auto status = run.process().wait_for_exit();
    if (status.signal != point.signal) {
      violations.push_back(fmt::format("the run did not end by signal {} (exit code {}): {}", point.signal,
                                       status.code.value_or(-1), run.text()));
    }
    if (point.signal != SIGKILL) expect_put_right(run.process(), point, sandbox.app_paths(), violations);
    return run.text();
  }

  // An interrupted run leaves the screen and the terminal as a finished one would, and its
  // log says once which signal ended it.
  static void expect_put_right(const test_support::PtyProcess& process, const KillPoint& point,
                               const paths::AppPaths& paths, std::vector<std::string>& violations) {
    const std::string screen = process.screen().text();
    if (screen.contains("downloading") || screen.contains("^C")) {
      violations.push_back("the interrupted run left its progress line on the screen: " + screen);
    }
    const std::string& output = process.output();
    if (output.rfind("\x1b[?25l") != std::string::npos &&
        output.rfind("\x1b[?25h") < output.rfind("\x1b[?25l")) {
      violations.push_back("the interrupted run left the cursor hidden");
    }
    if (test_support::describe_terminal_state(process.terminal_state()) !=
        test_support::describe_terminal_state(process.initial_terminal_state())) {
      violations.push_back("the interrupted run left the terminal changed");
    }
    const std::string record = fmt::format("run interrupted signal=SIG{}", sigabbrev_np(point.signal));
    std::size_t records = 0;
    for (const auto& [name, entry] : test_support::read_folder_tree(paths.log_dir())) {
      for (auto at = entry.content.find(record); at != std::string::npos; at = entry.content.find(record, at + 1)) {
        ++records;
      }
    }
    if (records != 1) violations.push_back(fmt::format("the log holds {} records \"{}\"", records, record));
  }

  // Waits until the portal is sending the n-th invoice, then ends the run after a random part
  // of the time its body takes.
  void end_during_body(test_support::PtyProcess& process, const KillPoint& point, unsigned n,
                       std::mt19937& random) const {
    const auto nth_invoice_requested = [&] { return portal_->requests_to(invoice_route).size() >= n; };
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!nth_invoice_requested() && std::chrono::steady_clock::now() < give_up) {
      process.wait_until(nth_invoice_requested, 2ms);
    }
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % body_time.count());
    while (std::chrono::steady_clock::now() < kill_at) process.wait_until([] { return false; }, 2ms);
    if (point.typed) {
      process.send("\x03");
    } else {
      ::kill(process.pid(), point.signal);
    }
  }

  // Runs a download to its end after a kill: the terminal output and the summary, or
  // nullopt (and a violation) when it does not end with a summary and a clean exit.
  static std::optional<std::pair<std::string, Summary>> restart(const ProgramSandbox& sandbox,
                                                                bool download_year_again,
                                                                std::vector<std::string>& violations) {
    ProgramRun run(program, sandbox);
    const bool started = download_year_again
                             ? run.choose("Redownload invoices for a year") &&
                                   run.answer("Calendar year:", std::to_string(this_year())) &&
                                   run.answer("invoices again?", "y")
                             : run.choose("Download new invoices");
    const bool finished = started && run.expect_next("Discovery warnings:");
    const auto status = run.exit();
    const auto summary = last_summary(run.text());
    if (!finished || !summary || status.code != 0) {
      violations.push_back("the restart did not finish cleanly: " + run.text());
      return std::nullopt;
    }
    return std::pair{run.text(), *summary};
  }

  // What the kill must have left, when it hit a crash point.
  static void expect_kill_state(const KillPoint& point, unsigned n, const Progress& killed,
                                std::vector<std::string>& violations) {
    const auto at_least_zero = [](int value) { return static_cast<std::size_t>(std::max(value, 0)); };
    const std::size_t published = at_least_zero(static_cast<int>(n) + point.published_offset);
    const std::size_t recorded = at_least_zero(static_cast<int>(n) + point.recorded_offset);
    if (killed.published != published || killed.recorded != recorded ||
        killed.invoice_temporaries.size() != point.invoice_temporaries ||
        killed.whole_invoice_temporaries != point.whole_invoice_temporaries ||
        killed.history_temporaries.size() != point.history_temporaries) {
      violations.push_back(fmt::format(
          "killed at pass {}: {} published, {} recorded, {} ({} whole) + {} temporary files; expected {}, {}, {} ({} "
          "whole) + {}",
          n, killed.published, killed.recorded, killed.invoice_temporaries.size(), killed.whole_invoice_temporaries,
          killed.history_temporaries.size(), published, recorded, point.invoice_temporaries,
          point.whole_invoice_temporaries, point.history_temporaries));
    }
  }

  // After the restart: no temporary file, neither its own nor one the killed run left, and
  // the work done, whichever way the user goes on. An invoice that was published but not yet
  // recorded when the kill came is found in place by a download of new invoices and
  // recorded as it is; downloading the year again fetches it once more.
  static void expect_recovery(const Progress& killed, const Progress& restarted, const std::string& output,
                              const Summary& summary, bool download_year_again, std::vector<std::string>& violations) {
    for (const auto& file : restarted.temporaries()) {
      violations.push_back(fmt::format("{} is there after the restart{}", file.string(),
                                       killed.temporaries().contains(file) ? ", left by the killed run" : ""));
    }
    const std::size_t all = served_invoices.size();
    // Every invoice the killed run published is skipped: recorded, or found in place.
    const std::size_t skipped = download_year_again ? 0 : killed.published;
    if (restarted.published != all || restarted.recorded != all || summary.failed != 0 || summary.skipped != skipped ||
        summary.downloaded + summary.skipped != all) {
      violations.push_back(fmt::format(
          "after the restart: {} published, {} recorded, {} downloaded, {} skipped, {} failed; {} should be skipped",
          restarted.published, restarted.recorded, summary.downloaded, summary.skipped, summary.failed, skipped));
    }
    if (output.contains("The invoice destination already exists.")) {
      violations.push_back("the restart failed an invoice whose file it found in place");
    }
  }

  // One kill and one restart in a fresh sandbox; every broken promise goes to `tally`.
  void kill_and_restart(const KillPoint& point, unsigned run, std::mt19937& random, Tally& tally) {
    const unsigned n = 1 + run % point.passes;
    const bool download_year_again = run % 2 == 1;
    ProgramSandbox sandbox(portal_->base_url(), test_portal::TestPortal::ca_file());
    sandbox.set_environment("TVX_TEST_REQUEST_INTERVAL_MS", "0");
    const paths::AppPaths paths = sandbox.app_paths();
    add_user_files(paths);
    const auto served = served_bytes();
    const DownloadInvariants invariants(paths, sandbox.root(), password_, served);

    std::vector<std::string> violations;
    const std::string killed_output = run_until_killed(sandbox, point, n, random, violations);
    const Progress killed = look_at(paths, served);
    if (!point.from_outside) expect_kill_state(point, n, killed, violations);
    if (point.signal != SIGKILL && !killed.temporaries().empty()) {
      violations.push_back(fmt::format("the interrupted run left {} temporary files", killed.temporaries().size()));
    }
    tally.leftover_temporaries += killed.temporaries().size();
    // A kill between the rename and the history save leaves an invoice the history does not list.
    std::ranges::move(invariants.check(killed_output, {.replaced = {},
                                                       .unrecorded_publication = true,
                                                       .left_by_killed_run = killed.invoice_temporaries}),
                      std::back_inserter(violations));

    if (const auto restarted_run = restart(sandbox, download_year_again, violations)) {
      const auto& [output, summary] = *restarted_run;
      const Progress restarted = look_at(paths, served);
      const DownloadAllowances allowed{.replaced = {}, .unrecorded_publication = false, .left_by_killed_run = {}};
      std::ranges::move(invariants.check(output, allowed), std::back_inserter(violations));
      expect_recovery(killed, restarted, output, summary, download_year_again, violations);
    }
    ++tally.runs;
    tally.add(run, violations);
  }

  // How long the portal takes to send one invoice body in the outside-kill runs.
  static constexpr std::chrono::milliseconds body_time{60};

  const std::string password_ = canary_password();
  credentials::KeyringCredentialStore store_;
  std::optional<testing::SessionEntryLock> lock_;
  std::unique_ptr<test_portal::TestPortal> portal_;
};

TEST_P(PublicationCrash, KillAndRestartKeepFilesWholeAndHistoryTrue) {
  const KillPoint& point = GetParam();
  if (point.from_outside) {
    // 4 KiB every 5 ms: the body of one invoice takes about body_time.
    portal_->faults().add(std::string(invoice_route),
                          test_portal::Fault{.chunk_delay = 5ms, .chunk_size = 4096});
  }
  const unsigned seed = std::random_device{}();
  std::mt19937 random{seed};
  Tally tally;
  const unsigned runs = runs_per_point(point.signal == SIGKILL ? 50 : 300);
  for (unsigned run = 0; run < runs; ++run) kill_and_restart(point, run, random, tally);

  const std::string line = fmt::format("{}: {} runs, {} violations, {} temporary files left by killed runs",
                                       point.name, tally.runs, tally.violation_count, tally.leftover_temporaries);
  std::cout << line << "\n";
  RecordProperty("runs", static_cast<int>(tally.runs));
  RecordProperty("violations", static_cast<int>(tally.violation_count));
  RecordProperty("leftover_temporaries", static_cast<int>(tally.leftover_temporaries));
  EXPECT_EQ(tally.violation_count, 0U) << line << " (seed " << seed << ")\n"
                                       << fmt::format("{}", fmt::join(tally.first_violations, "\n"));
}

INSTANTIATE_TEST_SUITE_P(EveryStep, PublicationCrash, ::testing::ValuesIn(kill_points),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrell_downloader
