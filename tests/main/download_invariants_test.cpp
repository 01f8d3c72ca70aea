// The checker the fault suites trust: every kind of broken promise it is meant to catch,
// laid out by hand in a sandbox, must come back as a violation, and a clean run as none.

#include "support/download_invariants.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "state/download_state.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::test_support {
namespace {

namespace fs = std::filesystem;
using testing::write_file_text;

// Runs hand-made download outcomes past DownloadInvariants, one table row at a time. For each row
// a new Sandbox gets the user's files, the checker is constructed, the row's function changes the
// folders, and check compares the result with the earlier state, the terminal text and the row's
// allowances. That order matters: whatever changes before the checker exists counts as the user's
// own state.
constexpr std::string_view password = "canary-0123456789";
// 26 bytes long. The partial-file row cuts it to the first 9, which still begin with %PDF-, so
// that file passes the signature test and can only be caught as incomplete.
const std::string served_pdf = "%PDF-1.7 the whole invoice";
// Relative to the invoice folder, the form in which the history records a file.
const fs::path published = fs::path("2024") / "2024-03-15_1-2.pdf";

struct Sandbox {
  testing::TempDir root;
  // Must stay below root: members are initialized in declaration order, and both folders are built
  // from root.
  paths::AppPaths paths{root / "data", root / "Downloads" / "Tavrell"};

  // Writes only the history and doesn't need the file to exist, which is how a row gets an entry
  // for a missing file. The id RE1 must match the key under which the checker is given the
  // expected bytes.
  void record(const fs::path& relative_path) {
    state::DownloadState history;
    // A failed ASSERT returns from record alone; the row still goes on to its check.
    ASSERT_TRUE(history.record_downloaded(paths, "RE1", {calendar::Date{std::chrono::year{2024} / 3 / 15}, relative_path}));
  }
  fs::path own_file() const { return paths.invoice_dir() / "2023" / "own.pdf"; }
  // Writes straight to the final name and leaves the history alone, so rows can combine publish
  // and record or leave one out.
  void publish(std::string_view bytes) {
    fs::create_directories((paths.invoice_dir() / published).parent_path());
    write_file_text(paths.invoice_dir() / published, bytes);
  }
};

TEST(DownloadInvariants, ReportEveryBrokenPromiseAndNothingForACleanRun) {
  struct Case {
    std::string name;
    std::function<void(Sandbox&)> run;  // what the "program" did
    std::string terminal;
    std::string violation;  // a part of a line that must be reported; "" for a clean run
    // Left out by most rows, so nothing is excused. Three faults appear twice, without and with
    // their allowance, to show that the allowance alone silences the report.
    DownloadAllowances allowed{};
  };
  const std::vector<Case> cases = {
      {"a recorded complete download", [](Sandbox& s) { s.publish(served_pdf); s.record(published); }, "", ""},
      {"nothing at all", [](Sandbox&) {}, "", ""},
      {"a partial file under the final name",
       [](Sandbox& s) { s.publish(served_pdf.substr(0, 9)); s.record(published); }, "", "not the complete invoice RE1"},
      {"a file without the signature", [](Sandbox& s) { s.publish("<html>"); }, "", "without the PDF signature"},
      {"a complete file the history does not list", [](Sandbox& s) { s.publish(served_pdf); }, "",
       "is not in the history"},
      {"the same, after a failed history save", [](Sandbox& s) { s.publish(served_pdf); }, "", "",
       DownloadAllowances{.replaced = {}, .unrecorded_publication = true, .left_by_killed_run = {}}},
      {"a history listing a missing file", [](Sandbox& s) { s.record(published); }, "", "which is gone"},
      {"a history that does not load",
       [](Sandbox& s) { fs::create_directories(s.paths.data_dir()); write_file_text(s.paths.state_file(), "{"); }, "",
       "the history does not load"},
      {"a temporary file left",
       [](Sandbox& s) { write_file_text(s.paths.invoice_dir() / "2023" / ".tmpAb12Cd", "%PDF-"); }, "",
       "a temporary file is left"},
      {"a temporary file a killed run left, where allowed",
       [](Sandbox& s) { write_file_text(s.paths.invoice_dir() / "2023" / ".tmpAb12Cd", "%PDF-"); }, "", "",
       DownloadAllowances{.replaced = {}, .unrecorded_publication = false,
                          .left_by_killed_run = {fs::path("2023") / ".tmpAb12Cd"}}},
      {"the user's file changed", [](Sandbox& s) { write_file_text(s.own_file(), served_pdf); }, "",
       "was a file of 3 bytes and is now a file of 26 bytes"},
      {"the user's file replaced by a recorded download where allowed",
       [](Sandbox& s) { write_file_text(s.own_file(), served_pdf); s.record(s.own_file().lexically_relative(s.paths.invoice_dir())); },
       "", "",
       DownloadAllowances{.replaced = {fs::path("2023") / "own.pdf"}, .unrecorded_publication = false, .left_by_killed_run = {}}},
      {"the user's file lost", [](Sandbox& s) { fs::remove(s.own_file()); }, "", "(a file of 3 bytes) is gone"},
      {"the user's FIFO replaced",
       [](Sandbox& s) {
         // The FIFO has to go first: opening it for writing would wait for a reader, and it would
         // remain a FIFO.
         fs::remove(s.paths.invoice_dir() / "2023" / "fifo");
         write_file_text(s.paths.invoice_dir() / "2023" / "fifo", served_pdf);
       },
       "",
       "was a special file and is now a file"},
      {"the password in a log",
       [](Sandbox& s) {
         fs::create_directories(s.paths.log_dir());
         write_file_text(s.paths.log_dir() / "day.log", std::string("password=") + std::string(password));
       },
       "", "the password is in"},
      {"the password on the terminal", [](Sandbox&) {}, std::string("Password: ") + std::string(password),
       "the password was shown on the terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sandbox sandbox;
    // What the user had before the run: an invoice of their own and a FIFO.
    fs::create_directories(sandbox.paths.invoice_dir() / "2023");
    // These 3 bytes are the old size quoted in the expected messages about own.pdf.
    write_file_text(sandbox.own_file(), "old");
    ASSERT_EQ(::mkfifo((sandbox.paths.invoice_dir() / "2023" / "fifo").c_str(), 0600), 0);
    // Constructed between the set-up and the row's changes, because the sizes and file types from
    // before the run can only be read here.
    const DownloadInvariants invariants(sandbox.paths, sandbox.root.path(), std::string(password),
                                        {{"RE1", served_pdf}});

    c.run(sandbox);

    const auto violations = invariants.check(c.terminal, c.allowed);
    if (c.violation.empty()) {
      EXPECT_TRUE(violations.empty()) << violations.front();
    } else {
      // One line containing the text is enough, since a single fault may break several promises; a
      // clean row tolerates no line at all.
      const bool reported = std::ranges::any_of(violations, [&](const std::string& line) { return line.contains(c.violation); });
      EXPECT_TRUE(reported) << fmt::format("{}", fmt::join(violations, "\n"));
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::test_support
