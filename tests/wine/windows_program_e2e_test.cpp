// The Windows build of the whole program (its test-portal build) under wine, in a real
// pseudo-terminal, typed at like a user would, against the native test portal over HTTPS.
// wine programs share the host's network, so the portal runs in this (Linux) test program;
// the Windows program finds its folders, Credential Manager and console inside the wine
// prefix the run was given. TVX_WINDOWS_PROGRAM names the executable and WINEPREFIX (else
// TVX_DEFAULT_WINEPREFIX) the prefix; the windows preset's ctest sets them.
//
// What wine's console cannot show: a console narrower than its own idea of the width (in a
// 40-column terminal it cuts "? Customer number or email:" at the 24th column), so the
// progress bar's narrow widths and the signals of a POSIX terminal are shown on Linux only
// (tests/ui/progress_e2e_test.cpp, tests/ui/terminal_prompts_e2e_test.cpp).

#include <gtest/gtest.h>

#include <fmt/format.h>


#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "calendar/date.hpp"
#include "portal/loopback_proxy.hpp"
#include "portal/sample_model.hpp"
#include "portal/test_portal.hpp"
#include "support/basic_authorization.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"
#include "wine/wine_prefix.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::NamedKey;
using test_support::ProgramRun;

constexpr std::string_view customer_number = test_portal::sample_customer_number;
using wine_prefix::environment_value;
using wine_prefix::run_in_prefix;
using wine_prefix::succeeded;
using wine_prefix::wine_run;

// A Linux path as a Windows program under wine names it: wine maps the whole file system to
// drive Z:.
std::string windows_path(const fs::path& path) {
  std::string text = "Z:" + path.string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// While it lives, the prefix's shell opens folders with `command` (%1 being the folder), as
// it would with a user's own choice of file manager; afterwards wine's own entry is back.
// That entry also names Explorer's DDE conversation, which the shell tries after the
// command and reports as failed when nothing answers, so the whole "open" verb of folders is
// replaced, not just its command.
class FolderOpenCommand {
 public:
  FolderOpenCommand(fs::path prefix, const std::string& command) : prefix_(std::move(prefix)) {
    saved_ = succeeded(run_in_prefix(prefix_, {"reg", "export", verb_key, windows_path(saved_verb_ / "open.reg"), "/y"}));
    (void)run_in_prefix(prefix_, {"reg", "delete", verb_key, "/f"});
    installed_ = succeeded(run_in_prefix(prefix_, {"reg", "add", verb_key + "\\command", "/ve", "/d", command, "/f"}));
  }
  ~FolderOpenCommand() {
    (void)run_in_prefix(prefix_, {"reg", "delete", verb_key, "/f"});
    if (saved_) (void)run_in_prefix(prefix_, {"reg", "import", windows_path(saved_verb_ / "open.reg")});
  }
  FolderOpenCommand(const FolderOpenCommand&) = delete;
  FolderOpenCommand& operator=(const FolderOpenCommand&) = delete;

  bool installed() const { return installed_; }

 private:
  inline static const std::string verb_key = "HKCR\\Folder\\shell\\open";
  fs::path prefix_;
  const testing::TempDir saved_verb_;
  bool saved_ = false;
  bool installed_ = false;
};

class WindowsProgramE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto program = environment_value("TVX_WINDOWS_PROGRAM");
    const auto prefix = wine_prefix::prefix_of_this_run();
    if (!program || !prefix) {
      GTEST_SKIP() << "TVX_WINDOWS_PROGRAM and WINEPREFIX are not set; these tests run in the windows preset's ctest";
    }
    program_ = *program;
    prefix_ = *prefix;
    forget_everything();
    if (HasFatalFailure()) return;
    portal_ = std::make_unique<test_portal::TestPortal>(
        test_portal::three_order_model(calendar::today_local(), password_), test_portal::PortalOptions{.https = true});
  }

  void TearDown() override {
    if (!prefix_.empty()) {
      EXPECT_FALSE(log_text().contains(password_)) << "the password reached the log";
    }
  }

  fs::path profile() const { return wine_prefix::profile(prefix_); }
  static std::string windows_profile() { return "C:\\users\\" + wine_prefix::user_name(); }
  fs::path invoice_dir() const { return wine_prefix::invoice_dir(prefix_); }
  fs::path data_dir() const { return wine_prefix::data_dir(prefix_); }
  std::string log_text() const { return testing::read_all_files_below(data_dir() / "logs"); }

  // No invoices, history, log or saved login of an earlier test.
  void forget_everything() {
    ASSERT_TRUE(wine_prefix::forget_program_state(prefix_)) << profile() / "Downloads" << " is a link out of the prefix";
  }

  ProgramRun start() { return start({program_}, {}); }

  // Runs `command` (a Windows program and its arguments) under wine.
  ProgramRun start(std::vector<std::string> command,
                   std::vector<std::pair<std::string, std::optional<std::string>>> environment,
                   unsigned short rows = 24) {
    test_support::PtyOptions options;
    options.columns = 120;
    options.rows = rows;
    options.environment = {
        {"TVX_TEST_PORTAL_URL", portal_->base_url()},
        // No CA file: under wine 8 curl's Schannel fails every handshake that checks one,
        // while wine's own chain check accepts the portal's certificate unasked. (So the
        // refusal of an untrusted certificate cannot be shown here; Linux shows it.)
        {"TVX_TEST_PORTAL_CA", std::nullopt},
        {"TVX_TEST_REQUEST_INTERVAL_MS", "0"},
    };
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    command.insert(command.begin(), prefix_.string());
    return ProgramRun(wine_run, std::move(command), std::move(options));
  }

  static void expect_exit(ProgramRun& run, int code) {
    const test_support::ExitStatus status = run.process().wait_for_exit(60s);
    EXPECT_EQ(status.code, code) << run.text();
  }

  // A first start: signs in, saves the login, downloads this year's two invoices and exits.
  void sign_in_and_download_what_is_new(ProgramRun& run) const {
    ASSERT_TRUE(run.sign_in(customer_number, password_));
    ASSERT_TRUE(run.expect_next("Login successful. Login details saved securely."));
    ASSERT_TRUE(run.choose("Download new invoices"));
    ASSERT_TRUE(run.expect_next("Downloaded: 2  Skipped: 0  Failed: 0"));
    // Windows has no "~": the folder is named whole.
    ASSERT_TRUE(run.expect_next(fmt::format("Saved in {}\\Downloads\\Tavrell\\{}.", windows_profile(),
                                            static_cast<int>(calendar::today_local().year()))));
    ASSERT_TRUE(run.choose("Exit"));
    expect_exit(run, 0);
  }

  std::vector<std::string> files_in(const fs::path& folder) const {
    std::vector<std::string> names;
    if (!fs::is_directory(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const std::string password_ = test_support::canary_password();
  std::string program_;
  fs::path prefix_;
  std::unique_ptr<test_portal::TestPortal> portal_;
};

// The main path of a user's first days: the first start asks and saves the login, downloads
// what is new into Downloads\Tavrell\<year>, the next start signs in by itself, finds
// nothing new, fetches this year again and a past year on request, and logging out forgets
// the login.
TEST_F(WindowsProgramE2e, SignsInDownloadsRemembersAndLogsOut) {
  const calendar::Date today = calendar::today_local();
  const std::string year = std::to_string(static_cast<int>(today.year()));
  {
    ProgramRun first = start();
    ASSERT_NO_FATAL_FAILURE(sign_in_and_download_what_is_new(first));
  }
  EXPECT_EQ(files_in(invoice_dir() / year),
            (std::vector<std::string>{fmt::format("{}-01-02_26001-1.pdf", year),
                                      fmt::format("{}_26002-2.pdf", calendar::format_iso_date(today))}));
  const std::string history = testing::read_file_text(data_dir() / "state.json");
  // Paths in the history use the platform's separator (a JSON string escapes it).
  EXPECT_TRUE(history.contains(fmt::format("\"{}\\\\{}-01-02_26001-1.pdf\"", year, year))) << history;
  EXPECT_TRUE(log_text().contains("login completed save_status=Saved\n")) << log_text();

  {
    ProgramRun second = start();
    ASSERT_TRUE(second.expect_next("Login successful."));
    ASSERT_TRUE(second.choose("Download new invoices"));
    ASSERT_TRUE(second.expect_next("Downloaded: 0  Skipped: 2  Failed: 0"));
    // The year again: each saved file is replaced by its new copy, never doubled.
    ASSERT_TRUE(second.choose("Redownload invoices for a year"));
    ASSERT_TRUE(second.answer("Calendar year:", year));
    ASSERT_TRUE(second.answer("invoices again?", "y"));
    ASSERT_TRUE(second.expect_next("Downloaded: 2  Skipped: 0  Failed: 0"));
    ASSERT_TRUE(second.choose("Download invoices for a year"));
    ASSERT_TRUE(second.answer("Calendar year:", "2024"));
    ASSERT_TRUE(second.expect_next("Downloaded: 1  Skipped: 0  Failed: 0"));
    ASSERT_TRUE(second.choose("Log out"));
    ASSERT_TRUE(second.expect_next("Logged out. Saved login details were removed."));
    expect_exit(second, 0);
    EXPECT_FALSE(second.text().contains("Customer number or email:"));
  }
  EXPECT_EQ(files_in(invoice_dir() / "2024"), std::vector<std::string>{"2024-06-03_24003-3.pdf"});
  EXPECT_EQ(files_in(invoice_dir() / year).size(), 2u);

  ProgramRun third = start();
  ASSERT_TRUE(third.expect_next("Customer number or email:"));
  third.process().send(NamedKey::Escape);
  expect_exit(third, 0);
}

// The menu shows every entry where the console has room for them, and where it has not, a
// row says how many are out of sight.
TEST_F(WindowsProgramE2e, TheMenuFitsTheConsole) {
  struct Case {
    unsigned short rows;
    std::string_view last_list_row;
  };
  bool signed_in = false;
  for (const Case& c : {Case{40, "  Exit"}, Case{6, "  ↓ 6 more"}}) {
    ProgramRun run = start({program_}, {}, c.rows);
    if (!signed_in) {
      ASSERT_TRUE(run.sign_in(customer_number, password_));
      signed_in = true;
    }
    ASSERT_TRUE(run.expect_next("Login successful."));
    // wine's console redraws rows with sequences of its own that leave stray text in front;
    // the rows' ends are as the program drew them.
    ASSERT_TRUE(run.process().wait_until([&] {
      const auto rows = run.process().screen().rows();
      const auto hint = std::ranges::find_if(
          rows, [](const std::string& row) { return row.ends_with("↑↓ to move, enter to select, type to filter"); });
      return hint != rows.begin() && hint != rows.end() && (hint - 1)->ends_with(c.last_list_row);
    })) << c.rows << " rows:\n" << run.process().screen().text();
    run.process().send(NamedKey::Escape);
    expect_exit(run, 0);
  }
}

// The menu's folder entries hand the folder to the shell, which opens it with the command
// the system has for folders (Explorer's place taken here by a recorder): each entry opens
// exactly its folder, by its Windows name, and the menu goes on.
TEST_F(WindowsProgramE2e, OpensTheDownloadAndLogFoldersThroughTheShell) {
  const auto recorder = environment_value("TVX_FOLDER_OPENER");
  if (!recorder) GTEST_SKIP() << "TVX_FOLDER_OPENER is not set; the windows preset's ctest builds the recorder";
  const testing::TempDir records;
  const fs::path record = records / "opened.txt";
  const FolderOpenCommand opener(prefix_, fmt::format("\"{}\" \"{}\" \"%1\"", windows_path(*recorder), windows_path(record)));
  ASSERT_TRUE(opener.installed());
  const auto opened = [&record] { return fs::exists(record) ? testing::read_file_text(record) : std::string(); };

  ProgramRun run = start();
  ASSERT_TRUE(run.sign_in(customer_number, password_));
  ASSERT_TRUE(run.expect_next("Login successful."));
  ASSERT_TRUE(run.choose("Open download folder"));
  // The shell starts the opener and returns at once; the recorder writes a moment later.
  ASSERT_TRUE(run.process().wait_until([&] { return !opened().empty(); }, 60s)) << run.text();
  ASSERT_TRUE(run.choose("Open log folder"));
  ASSERT_TRUE(run.process().wait_until([&] { return opened().ends_with("logs\n"); }, 60s)) << opened() << run.text();
  ASSERT_TRUE(run.choose("Exit"));
  expect_exit(run, 0);
  EXPECT_EQ(opened(), windows_profile() + "\\Downloads\\Tavrell\n" + windows_profile() +
                          "\\AppData\\Local\\tvx-invoice-downloader\\data\\logs\n");
  EXPECT_FALSE(run.text().contains("Could not open")) << run.text();
  EXPECT_TRUE(fs::is_directory(invoice_dir()));
}

// Ctrl+C while an invoice arrives: the program ends at once, the half-arrived invoice is
// deleted, and the next run fetches exactly what is missing.
TEST_F(WindowsProgramE2e, CtrlCDuringADownloadLeavesNoTemporaryFile) {
  portal_->faults().add("/auftrag_rechnung.htm", test_portal::Fault{.chunk_delay = 300ms, .chunk_size = 256});
  const std::string year = std::to_string(static_cast<int>(calendar::today_local().year()));
  {
    ProgramRun run = start();
    ASSERT_TRUE(run.sign_in(customer_number, password_));
    ASSERT_TRUE(run.choose("Download new invoices"));
    ASSERT_TRUE(run.process().wait_until([&] { return !files_in(invoice_dir() / year).empty(); }, 60s))
        << "no invoice began to arrive";
    run.process().send(NamedKey::CtrlC);
    const test_support::ExitStatus status = run.process().wait_for_exit(60s);
    EXPECT_TRUE(status.code.has_value()) << run.text();
  }
  for (const std::string& name : files_in(invoice_dir() / year)) {
    EXPECT_FALSE(name.starts_with(".tmp")) << "left behind: " << name;
  }
  EXPECT_TRUE(log_text().contains("interrupted")) << log_text();

  portal_->faults().clear();
  ProgramRun rerun = start();
  ASSERT_TRUE(rerun.expect_next("Login successful."));
  ASSERT_TRUE(rerun.choose("Download new invoices"));
  ASSERT_TRUE(rerun.expect_next("Failed: 0"));
  ASSERT_TRUE(rerun.choose("Exit"));
  expect_exit(rerun, 0);
  EXPECT_EQ(files_in(invoice_dir() / year).size(), 2u);
}

// What a Windows user gets: the zip, unpacked, and its program started as it is. Its portal
// address is fixed, so it reaches the test portal the way it would reach the real one from a
// company network: through the proxy set for it, which tunnels every connection to the
// portal here. (The portal's certificate names "localhost", which wine's TLS does not hold
// against the product's portal address: a check real Windows makes and Linux shows.)
TEST_F(WindowsProgramE2e, TheUnpackedZipSignsInAndDownloadsThroughAProxy) {
  const auto zip = environment_value("TVX_WINDOWS_ZIP");
  if (!zip) GTEST_SKIP() << "TVX_WINDOWS_ZIP is not set; the windows preset's ctest makes the zip first";
  const testing::TempDir unpacked;
  const auto unzipped = tavrell_test::run_process({"unzip", "-q", *zip, "-d", unpacked.path().string()},
                                                  tavrell_test::current_environment(), "", 120s);
  ASSERT_TRUE(unzipped.finished && unzipped.exit_status == 0) << unzipped.output;
  const fs::path folder = fs::path(*zip).stem();
  const fs::path program = unpacked.path() / folder / "tvx-invoice-downloader.exe";
  ASSERT_TRUE(fs::is_regular_file(program)) << program;
  // The README's title is underlined to its length; the program's licence lies beside the
  // libraries'.
  const std::string readme = testing::read_file_text(unpacked.path() / folder / "README.txt");
  const std::size_t title_end = readme.find("\r\n");
  ASSERT_NE(title_end, std::string::npos) << readme;
  EXPECT_EQ(readme.substr(title_end + 2, title_end + 2),
            std::string(readme.substr(0, title_end).size(), '=') + "\r\n")
      << readme.substr(0, 2 * title_end + 4);
  const std::string licence =
      testing::read_file_text(unpacked.path() / folder / "licences" / "tvx-invoice-downloader.txt");
  EXPECT_TRUE(licence.starts_with("MIT License\r\n\r\nCopyright (c) 2026-2027 the tvx-invoice-downloader authors\r\n"))
      << licence;

  test_portal::LoopbackProxy proxy;
  proxy.tunnel_everything_to(portal_->port());
  ProgramRun run = start({program.string()}, {{"https_proxy", proxy.url()}});
  ASSERT_NO_FATAL_FAILURE(sign_in_and_download_what_is_new(run));
  const std::string year = std::to_string(static_cast<int>(calendar::today_local().year()));
  EXPECT_EQ(files_in(invoice_dir() / year).size(), 2u);
  ASSERT_FALSE(proxy.requests().empty());
  EXPECT_EQ(proxy.requests().front().request_line, "CONNECT www.tavrell.de:443 HTTP/1.1");
}

// The proxy variables come through the C library's narrow environment, which Windows hands
// out in the process's code page. The manifest makes that UTF-8, the program's own encoding,
// so a proxy login outside ASCII reaches the proxy as the user wrote it; under the system's
// code page (windows-1252 here) "ü" would arrive as a byte that is no UTF-8 at all.
TEST_F(WindowsProgramE2e, AProxyLoginOutsideAsciiReachesTheProxyAsUtf8) {
  const std::string user = "J\u00fcrgen.Wei\u00df";
  const std::string proxy_password = "Kennw\u00f6rt-\u20ac";
  test_portal::LoopbackProxy proxy;
  ProgramRun run = start({program_}, {{"https_proxy", fmt::format("http://{}:{}@127.0.0.1:{}", user, proxy_password, proxy.port())},
                                      // wine reads the Linux environment in the locale's encoding.
                                      {"LC_ALL", "C.UTF-8"}});
  ASSERT_TRUE(run.sign_in(customer_number, password_));
  ASSERT_TRUE(run.expect_next("Login successful."));
  ASSERT_TRUE(run.choose("Exit"));
  expect_exit(run, 0);
  const auto requests = proxy.requests();
  ASSERT_FALSE(requests.empty());
  for (const auto& request : requests) {
    EXPECT_EQ(request.proxy_authorization, testing::basic_authorization(user, proxy_password));
  }
}

// Started on its own, as a double-click starts it, the program has a console window to
// itself that closes with it: after an error it waits for Enter, so that the message can be
// read. Started from a shell, which shares its console, it ends at once.
TEST_F(WindowsProgramE2e, AfterAnErrorItsOwnWindowStaysOpenUntilEnter) {
  const std::string rejected = "The customer number/email or password was rejected.";
  {
    ProgramRun alone = start();
    ASSERT_TRUE(alone.sign_in(customer_number, "wrong-" + password_));
    ASSERT_TRUE(alone.expect_next(rejected));
    ASSERT_TRUE(alone.expect_next("Press Enter to close this window."));
    EXPECT_FALSE(alone.process().wait_for_exit(2s).code.has_value()) << "it closed without waiting";
    alone.process().send(NamedKey::Enter);
    expect_exit(alone, 1);
  }
  ProgramRun from_shell = start({"cmd", "/c", windows_path(program_)}, {});
  ASSERT_TRUE(from_shell.sign_in(customer_number, "wrong-" + password_));
  ASSERT_TRUE(from_shell.expect_next(rejected));
  expect_exit(from_shell, 1);
  EXPECT_FALSE(from_shell.text().contains("Press Enter")) << from_shell.text();
}

// The command the README's schtasks line gives the Task Scheduler, split into the program's
// name and its arguments: the /TR value, its \" unescaped, split at spaces outside quotes.
std::vector<std::string> scheduled_command() {
  const std::string readme = testing::read_file_text(TAVRELL_SOURCE_DIR "/packaging/windows/README.txt");
  const std::size_t line_start = readme.find("schtasks /Create ");
  const std::size_t line_end = readme.find('\n', line_start);
  if (line_start == std::string::npos) return {};
  const std::string line = readme.substr(line_start, line_end - line_start);
  const std::size_t value = line.find("/TR \"");
  if (value == std::string::npos) return {};
  std::string command;
  for (std::size_t at = value + 5; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
    command += line[at];
  }
  std::vector<std::string> words;
  bool quoted = false;
  std::string word;
  for (const char c : command + ' ') {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!word.empty()) words.push_back(std::exchange(word, {}));
    } else {
      word += c;
    }
  }
  return words;
}

// Runs without a person, as a scheduled task starts them: the program alone on its console,
// with nobody to answer. Each ends by itself with its status, never waiting for Enter, and
// the README's schtasks line starts exactly such a run.
TEST_F(WindowsProgramE2e, UnattendedRunsEndWithTheirStatusAndNeverWait) {
  const std::vector<std::string> scheduled = scheduled_command();
  ASSERT_GE(scheduled.size(), 2u) << "no schtasks /Create line with /TR in README.txt";
  EXPECT_EQ(scheduled.front(), "%CD%\\tvx-invoice-downloader.exe");
  const std::vector<std::string> scheduled_arguments(scheduled.begin() + 1, scheduled.end());
  EXPECT_EQ(scheduled_arguments, (std::vector<std::string>{"--download-new", "--quiet"}));

  enum class Beside { Nothing, FailingInvoice, FailingListing, OpenMenu };
  struct Case {
    std::string name;
    bool saved_login;
    Beside beside;  // what else is going on during the run
    std::vector<std::string> arguments;
    int code;
    std::vector<std::string> output;  // lines of what the run shows; none: it shows nothing at all
    std::size_t files;                // invoices saved afterwards
  };
  const std::string error_500 = "Tavrell returned HTTP 500 Internal Server Error.";
  const Case cases[] = {
      {"the scheduled task's command", true, Beside::Nothing, scheduled_arguments, 0, {}, 2},
      {"a listed run", true, Beside::Nothing, {"--download-new"}, 0, {"Downloaded: 2  Skipped: 0  Failed: 0"}, 2},
      {"a failed invoice", true, Beside::FailingInvoice, {"--download-new", "--quiet"}, 3, {"failed: " + error_500}, 1},
      {"a failed listing", true, Beside::FailingListing, {"--download-new", "-q"}, 1,
       {"Could not discover invoices: " + error_500}, 0},
      {"another copy at its menu", true, Beside::OpenMenu, {"--download-new"}, 5,
       {"Another copy of tvx-invoice-downloader is already running."}, 0},
      {"no saved login", false, Beside::Nothing, {"--download-new", "--quiet"}, 4,
       {"No login details are saved.", "Start tvx-invoice-downloader once in a terminal and save your login."}, 0},
      {"a usage error", false, Beside::Nothing, {"--download-year", "soon"}, 2,
       {"--download-year: Enter a calendar year as a number.", "Try 'tvx-invoice-downloader --help'."}, 0},
      {"the help", false, Beside::Nothing, {"--help"}, 0, {"--download-new", "--download-year YEAR", "-q,--quiet"}, 0},
      {"the version", false, Beside::Nothing, {"--version"}, 0, {"tvx-invoice-downloader 0.1.0"}, 0},
  };
  const std::string year = std::to_string(static_cast<int>(calendar::today_local().year()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget_everything();
    portal_->faults().clear();
    if (c.saved_login) {
      ProgramRun by_hand = start();
      ASSERT_TRUE(by_hand.sign_in(customer_number, password_));
      ASSERT_TRUE(by_hand.expect_next("Login successful. Login details saved securely."));
      ASSERT_TRUE(by_hand.choose("Exit"));
      expect_exit(by_hand, 0);
    }
    test_portal::Fault error;
    error.status = 500;
    if (c.beside == Beside::FailingInvoice) {
      portal_->faults().add("/auftrag_rechnung.htm", error, test_portal::Trigger::only(1));
    }
    // The overview read at sign-in stays whole; the listing's own read fails.
    if (c.beside == Beside::FailingListing) {
      portal_->faults().add("/konto_tracking.htm", error, test_portal::Trigger::from(2));
    }
    std::optional<ProgramRun> other_copy;
    if (c.beside == Beside::OpenMenu) {
      other_copy.emplace(start());
      ASSERT_TRUE(other_copy->expect_next("Login successful."));
      ASSERT_TRUE(other_copy->process().wait_for_text("to move, enter to select"));
    }
    std::vector<std::string> command = {program_};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    ProgramRun run = start(command, {});
    expect_exit(run, c.code);
    if (other_copy) {
      ASSERT_TRUE(other_copy->choose("Exit"));
      expect_exit(*other_copy, 0);
    }
    if (c.output.empty()) {
      EXPECT_EQ(run.text().find_first_not_of(" \r\n"), std::string::npos) << run.text();
    }
    for (const std::string& line : c.output) EXPECT_TRUE(run.expect_next(line));
    EXPECT_FALSE(run.text().contains("Press Enter")) << run.text();
    EXPECT_EQ(files_in(invoice_dir() / year).size(), c.files);
    // What ends before the run proper (help, version, usage errors) leaves no log behind.
    if (!c.saved_login && c.code != 4) {
      EXPECT_FALSE(fs::exists(data_dir())) << "a log was made";
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader
