// The whole program (its test-portal build) killed with SIGKILL at each step of publishing an
// invoice and of saving the history, then started again in the same folders. Whatever the
// moment of the kill: a final name holds only a complete invoice, the history parses and
// names only invoices whose files are complete, the user's own files stay as they were, the
// password is in no file, and the restart finishes the work without leaving a temporary file
// of its own. A killed run's temporary file may stay behind (nothing can delete it at that
// moment, and the program never sweeps a user's folder by name pattern); those are counted.
//
// Each kill point runs TVX_CRASH_RUNS times (default 50), the kill hitting each invoice or
// history save in turn; half of the restarts download new invoices, half download the year
// again.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/pdf_body.hpp"
#include "portal/test_portal.hpp"
#include "support/file_text.hpp"
#include "support/pty_driver.hpp"
#include "support/session_entry_lock.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::NamedKey;
using test_support::PtyProcess;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
constexpr std::string_view customer_number = "100200";
constexpr std::string_view invoice_route = "/auftrag_rechnung.htm";
constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";
// Large enough to arrive in several pieces, small enough to keep hundreds of runs quick.
constexpr std::uint64_t invoice_size = 48 * 1024;

struct ServedInvoice {
  std::string id;
  std::string number;
};

const std::vector<ServedInvoice> served_invoices{{"RE-1", "26001-1"}, {"RE-2", "26001-2"}, {"RE-3", "26001-3"}};

std::string served_bytes(const ServedInvoice& invoice) {
  const test_portal::PdfBody body(invoice.number, invoice_size);
  std::string bytes(body.size(), '\0');
  body.read(0, bytes);
  return bytes;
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

std::string canary_password() {
  std::random_device random;
  return fmt::format("canary-{:08x}{:08x}", random(), random());
}

unsigned runs_per_point() {
  const char* text = std::getenv("TVX_CRASH_RUNS");
  if (text == nullptr || *text == '\0') return 50;
  return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
}

// Where a run is killed, and what the folders must hold right after the kill when it is the
// n-th time the program passes the point. These counts show that the kill hit the step it
// names: invoice files under final names (n + published_offset), invoices in the history
// (n + recorded_offset, at least 0), temporary files beside the invoices (and how many of
// them hold a whole invoice) and beside the history.
struct KillPoint {
  std::string_view name;  // the crash point, or "outside_during_invoice_body"
  unsigned passes;        // how often one run passes it; n cycles through 1..passes
  int published_offset = 0;
  int recorded_offset = 0;
  std::size_t invoice_temporaries = 0;
  std::size_t whole_invoice_temporaries = 0;
  std::size_t history_temporaries = 0;
  // Killed from outside after a random delay while the portal holds an invoice's body back,
  // instead of at a crash point; what the folders hold then is not known in advance.
  bool from_outside = false;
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
};

// The folders of one run: a home with its Downloads folder, and the data folder of the
// history and the logs. The user's own files are there before the program first starts.
class Sandbox {
 public:
  Sandbox() {
    fs::create_directories(year_dir());
    fs::create_directories(root_ / "data");
    for (const auto& [path, text] : user_files()) testing::write_file_text(path, text);
  }

  fs::path home() const { return root_ / "home"; }
  fs::path data_home() const { return root_ / "data"; }
  fs::path data_dir() const { return data_home() / "tvx-invoice-downloader"; }
  fs::path invoice_dir() const { return home() / "Downloads" / "Tavrell"; }
  fs::path year_dir() const { return invoice_dir() / std::to_string(this_year()); }
  const fs::path& root() const { return root_.path(); }

  std::vector<std::pair<fs::path, std::string>> user_files() const {
    return {{year_dir() / "Notizen.txt", "Rechnungen bitte bis Monatsende prüfen.\n"},
            {invoice_dir() / "Rechnung_alt.pdf", "%PDF-1.4 an invoice kept from elsewhere\n"}};
  }

 private:
  testing::TempDir root_;
};

// What a look at a sandbox found, and every broken invariant it saw.
struct Snapshot {
  std::size_t published = 0;  // invoice files under final names
  std::size_t recorded = 0;   // invoices in the history
  std::set<fs::path> invoice_temporaries;
  std::size_t whole_invoice_temporaries = 0;
  std::set<fs::path> history_temporaries;
  std::vector<std::string> violations;
};

bool is_temporary_name(const fs::path& path) { return path.filename().string().starts_with(".tmp"); }

bool is_served_invoice(const std::string& bytes) {
  for (const auto& invoice : served_invoices) {
    if (bytes == served_bytes(invoice)) return true;
  }
  return false;
}

void check_invoice_files(const Sandbox& sandbox, Snapshot& snapshot) {
  std::set<fs::path> user_paths;
  for (const auto& [path, text] : sandbox.user_files()) {
    user_paths.insert(path);
    if (testing::read_file_text(path) != text) snapshot.violations.push_back(fmt::format("{} changed", path.string()));
  }
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.invoice_dir())) {
    if (entry.is_directory() || user_paths.contains(entry.path())) continue;
    const std::string bytes = entry.is_regular_file() ? testing::read_file_text(entry.path()) : std::string();
    if (is_temporary_name(entry.path())) {
      snapshot.invoice_temporaries.insert(entry.path());
      if (is_served_invoice(bytes)) ++snapshot.whole_invoice_temporaries;
    } else if (entry.is_regular_file() && is_served_invoice(bytes)) {
      ++snapshot.published;
    } else {
      snapshot.violations.push_back(
          fmt::format("{} is under a final name but is not a complete invoice", entry.path().string()));
    }
  }
}

void check_history(const Sandbox& sandbox, Snapshot& snapshot) {
  if (!fs::exists(sandbox.data_dir())) return;
  for (const auto& entry : fs::directory_iterator(sandbox.data_dir())) {
    if (is_temporary_name(entry.path())) snapshot.history_temporaries.insert(entry.path());
  }
  const fs::path history_file = sandbox.data_dir() / "state.json";
  if (!fs::exists(history_file)) return;
  const auto history = nlohmann::json::parse(testing::read_file_text(history_file), nullptr, false);
  if (history.is_discarded() || !history.is_object() || !history.contains("downloaded_invoices")) {
    snapshot.violations.push_back("state.json does not parse as a history");
    return;
  }
  for (const auto& [id, record] : history["downloaded_invoices"].items()) {
    ++snapshot.recorded;
    const auto served = std::find_if(served_invoices.begin(), served_invoices.end(),
                                     [&](const ServedInvoice& invoice) { return invoice.id == id; });
    const fs::path file = sandbox.invoice_dir() / record.value("relative_path", std::string());
    if (served == served_invoices.end() || testing::read_file_text(file) != served_bytes(*served)) {
      snapshot.violations.push_back(fmt::format("the history records {} without its complete file", id));
    }
  }
}

void check_no_password(const Sandbox& sandbox, const std::string& password, Snapshot& snapshot) {
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.root())) {
    if (entry.is_regular_file() && testing::read_file_text(entry.path()).contains(password)) {
      snapshot.violations.push_back(fmt::format("the password is in {}", entry.path().string()));
    }
  }
}

Snapshot look_at(const Sandbox& sandbox, const std::string& password) {
  Snapshot snapshot;
  check_invoice_files(sandbox, snapshot);
  check_history(sandbox, snapshot);
  check_no_password(sandbox, password, snapshot);
  return snapshot;
}

struct Summary {
  std::size_t downloaded = 0;
  std::size_t skipped = 0;
  std::size_t failed = 0;
  std::size_t end = 0;  // where the summary line ends in the output
};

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
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "needs a session bus with a Secret Service; scripts/test provides one";
    }
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal";
    lock_.emplace();
    // A saved login takes each run straight to the menu with two requests.
    ASSERT_TRUE(store_.save({std::string(customer_number), password_}));
    portal_ = std::make_unique<test_portal::TestPortal>(portal_model(password_),
                                                        test_portal::PortalOptions{.https = true});
  }

  void TearDown() override {
    if (lock_) (void)store_.remove();
  }

  PtyProcess start(const Sandbox& sandbox, std::optional<std::string> kill_at) const {
    test_support::PtyOptions options;
    options.columns = 120;
    options.environment = {
        {"HOME", sandbox.home().string()},
        {"XDG_DATA_HOME", sandbox.data_home().string()},
        {"XDG_CONFIG_HOME", (sandbox.root() / "config").string()},
        {"TVX_TEST_PORTAL_URL", portal_->base_url()},
        {"TVX_TEST_PORTAL_CA", test_portal::TestPortal::ca_file()},
        {"TVX_TEST_REQUEST_INTERVAL_MS", "0"},
        {"TVX_TEST_KILL_AT", std::move(kill_at)},
        {"DISPLAY", std::nullopt},
    };
    return PtyProcess::run_program(program, {}, options);
  }

  // Waits for `text` in the output after `from`; the position after it, or nullopt.
  static std::optional<std::size_t> wait_for(PtyProcess& process, std::string_view text, std::size_t from = 0) {
    std::size_t found = std::string::npos;
    process.wait_until([&] {
      found = test_support::strip_escape_sequences(process.output()).find(text, from);
      return found != std::string::npos;
    });
    if (found == std::string::npos) return std::nullopt;
    return found + text.size();
  }

  static void choose(PtyProcess& process, std::string_view label) {
    process.send(label);
    process.send(NamedKey::Enter);
  }

  // Starts a download of new invoices and kills the program at the n-th pass of the point.
  void run_until_killed(const Sandbox& sandbox, const KillPoint& point, unsigned n, std::mt19937& random,
                        std::vector<std::string>& violations) {
    portal_->clear_log();
    PtyProcess process = start(sandbox, point.from_outside ? std::nullopt
                                                           : std::optional(fmt::format("{}:{}", point.name, n)));
    if (!wait_for(process, menu_help)) {
      violations.push_back("the menu never came: " + test_support::strip_escape_sequences(process.output()));
      return;
    }
    choose(process, "Download new invoices");
    if (point.from_outside) kill_during_body(process, n, random);
    const auto status = process.wait_for_exit();
    if (status.signal != SIGKILL) {
      violations.push_back(fmt::format("the run was not killed (exit code {}): {}", status.code.value_or(-1),
                                       test_support::strip_escape_sequences(process.output())));
    }
  }

  // Waits until the portal is sending the n-th invoice, then kills after a random part of
  // the time its body takes.
  void kill_during_body(PtyProcess& process, unsigned n, std::mt19937& random) const {
    const auto nth_invoice_requested = [&] { return portal_->requests_to(invoice_route).size() >= n; };
    const auto give_up = std::chrono::steady_clock::now() + 20s;
    while (!nth_invoice_requested() && std::chrono::steady_clock::now() < give_up) {
      process.wait_until(nth_invoice_requested, 2ms);
    }
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(random() % body_time.count());
    while (std::chrono::steady_clock::now() < kill_at) process.wait_until([] { return false; }, 2ms);
    ::kill(process.pid(), SIGKILL);
  }

  // Runs a download to its end after a kill; nullopt (and a violation) when it does not end
  // with a summary and a clean exit.
  std::optional<Summary> restart(const Sandbox& sandbox, bool download_year_again,
                                 std::vector<std::string>& violations) {
    PtyProcess process = start(sandbox, std::nullopt);
    std::optional<Summary> summary;
    if (auto menu = wait_for(process, menu_help)) {
      if (download_year_again) {
        choose(process, "Redownload invoices for a year");
        if (wait_for(process, "Calendar year:", *menu)) {
          process.send(std::to_string(this_year()));
          process.send(NamedKey::Enter);
        }
        if (wait_for(process, "invoices again?", *menu)) {
          process.send("y");
          process.send(NamedKey::Enter);
        }
      } else {
        choose(process, "Download new invoices");
      }
      summary = read_summary(process, *menu);
      if (summary && wait_for(process, menu_help, summary->end)) choose(process, "Exit");
    }
    const auto status = process.wait_for_exit();
    const std::string output = test_support::strip_escape_sequences(process.output());
    if (!summary || status.code != 0) {
      violations.push_back("the restart did not finish cleanly: " + output);
      return std::nullopt;
    }
    if (output.contains(password_)) violations.push_back("the password reached the terminal");
    last_output_ = output;
    return summary;
  }

  static std::optional<Summary> read_summary(PtyProcess& process, std::size_t from) {
    static const std::regex line{R"(Downloaded: (\d+)  Skipped: (\d+)  Failed: (\d+))"};
    std::smatch match;
    std::string text;
    const bool seen = process.wait_until([&] {
      text = test_support::strip_escape_sequences(process.output()).substr(from);
      return std::regex_search(text, match, line);
    });
    if (!seen) return std::nullopt;
    return Summary{std::stoul(match[1]), std::stoul(match[2]), std::stoul(match[3]),
                   from + static_cast<std::size_t>(match.position(0) + match.length(0))};
  }

  // What the kill must have left, when it hit a crash point.
  static void expect_kill_state(const KillPoint& point, unsigned n, const Snapshot& killed,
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

  // After the restart: nothing new of the temporary kind, and the work done. Downloading the
  // year again repairs everything; downloading new invoices fails exactly the invoices that
  // were published but not yet recorded when the kill came, and records all the others.
  void expect_recovery(const Snapshot& killed, const Snapshot& restarted, const Summary& summary,
                       bool download_year_again, std::vector<std::string>& violations) const {
    for (const auto& file : restarted.invoice_temporaries) {
      if (!killed.invoice_temporaries.contains(file)) violations.push_back("the restart left " + file.string());
    }
    for (const auto& file : restarted.history_temporaries) {
      if (!killed.history_temporaries.contains(file)) violations.push_back("the restart left " + file.string());
    }
    const std::size_t all = served_invoices.size();
    const std::size_t unrecorded = killed.published - std::min(killed.published, killed.recorded);
    const std::size_t failed = download_year_again ? 0 : unrecorded;
    if (restarted.published != all || restarted.recorded != all - failed || summary.failed != failed ||
        summary.downloaded + summary.skipped + summary.failed != all) {
      violations.push_back(fmt::format(
          "after the restart: {} published, {} recorded, {} downloaded, {} skipped, {} failed; {} should fail",
          restarted.published, restarted.recorded, summary.downloaded, summary.skipped, summary.failed, failed));
    }
    if (failed > 0 && !last_output_.contains("The invoice destination already exists.")) {
      violations.push_back("the restart did not say that the invoice destination already exists");
    }
  }

  // Runs one kill and one restart in a fresh sandbox; every broken invariant goes to `tally`.
  void kill_and_restart(const KillPoint& point, unsigned run, std::mt19937& random, Tally& tally) {
    const unsigned n = 1 + run % point.passes;
    const bool download_year_again = run % 2 == 1;
    Sandbox sandbox;
    std::vector<std::string> violations;
    run_until_killed(sandbox, point, n, random, violations);
    Snapshot killed = look_at(sandbox, password_);
    if (!point.from_outside) expect_kill_state(point, n, killed, violations);
    tally.leftover_temporaries += killed.invoice_temporaries.size() + killed.history_temporaries.size();
    violations.insert(violations.end(), killed.violations.begin(), killed.violations.end());

    if (const auto summary = restart(sandbox, download_year_again, violations)) {
      Snapshot restarted = look_at(sandbox, password_);
      violations.insert(violations.end(), restarted.violations.begin(), restarted.violations.end());
      expect_recovery(killed, restarted, *summary, download_year_again, violations);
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
  std::string last_output_;
};

TEST_P(PublicationCrash, KillAndRestartKeepEveryFileWholeAndTheHistoryTrue) {
  const KillPoint& point = GetParam();
  if (point.from_outside) {
    // 4 KiB every 5 ms: the body of one invoice takes about body_time.
    portal_->faults().add(std::string(invoice_route),
                          test_portal::Fault{.chunk_delay = 5ms, .chunk_size = 4096});
  }
  const unsigned seed = std::random_device{}();
  std::mt19937 random{seed};
  Tally tally;
  const unsigned runs = runs_per_point();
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
