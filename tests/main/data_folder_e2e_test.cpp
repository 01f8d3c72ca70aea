// The whole program (its test-portal build) on pseudo-terminals, against the HTTPS test
// portal, around its folders: one running copy at a time, the modes of what it saves, and
// folder syncs that a file system refuses after a file already has its final name.

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "portal/test_portal.hpp"
#include "state/download_state.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/session_entry_lock.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::ProgramSandbox;

const std::string program = TAVRELL_BINARY_DIR "/src/tvx-invoice-downloader-testportal";
constexpr std::string_view customer_number = "100200";
constexpr std::string_view both_downloaded =
    "Downloaded: 2  Skipped: 0  Failed: 0  Naming warnings: 0  Discovery warnings: 0";
constexpr std::string_view sync_warning = "Warning: Could not force the folder";
constexpr std::string_view lock_file_name = "tvx-invoice-downloader.lock";

// Two orders of today with one invoice each.
test_portal::Model portal_model(const std::string& password) {
  test_portal::Account account{std::string(customer_number), "kunde@example.com", password, {}};
  const auto year = static_cast<int>(calendar::today_local().year());
  for (const std::string nid : {"880001", "880002"}) {
    const std::string n = nid.substr(5);
    account.orders.push_back({fmt::format("{}{}", year, nid), "A-" + n, calendar::today_local(), std::nullopt,
                              "Versendet", nid, {{"RE-" + n, "26001-" + n, test_portal::InvoiceKind::Final, 20'000}}});
  }
  return test_portal::Model{{account}};
}

class DataFolderE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
      GTEST_SKIP() << "needs a session bus with a Secret Service; scripts/test provides one";
    }
    ASSERT_TRUE(fs::exists(program)) << program << " is missing: build tvx-invoice-downloader-testportal";
    lock_.emplace();
    // A saved login takes each run straight to the menu.
    ASSERT_TRUE(store_.save({std::string(customer_number), password_}));
    sandbox_.set_environment("TVX_TEST_REQUEST_INTERVAL_MS", "0");
  }

  void TearDown() override {
    if (lock_) (void)store_.remove();
  }

  std::size_t recorded_invoices() const {
    const auto history = state::DownloadState::load(sandbox_.app_paths());
    EXPECT_TRUE(history.has_value());
    return history ? history->downloaded_invoices().size() : 0;
  }

  std::string log_text() const {
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sandbox_.app_paths().log_dir(), error)) {
      text += testing::read_file_text(entry.path());
    }
    return text;
  }

  const std::string password_ = test_support::canary_password();
  credentials::KeyringCredentialStore store_;
  std::optional<testing::SessionEntryLock> lock_;
  test_portal::TestPortal portal_{portal_model(password_), test_portal::PortalOptions{.https = true}};
  ProgramSandbox sandbox_{portal_.base_url(), test_portal::TestPortal::ca_file()};
};

// A second copy on the same data folder would write back a history without the first
// copy's invoices; it is turned away before it asks anything, and the first goes on.
TEST_F(DataFolderE2e, ASecondCopyIsTurnedAwayAndTheFirstGoesOn) {
  ProgramRun first(program, sandbox_);
  ASSERT_TRUE(first.expect_next("Login successful."));

  ProgramRun second(program, sandbox_);
  const auto refused = second.process().wait_for_exit();
  EXPECT_EQ(refused.code, 1) << second.text();
  EXPECT_EQ(second.text().find_first_not_of("\r\n"), second.text().find("Another copy"));
  EXPECT_TRUE(second.text().contains("Another copy of tvx-invoice-downloader is already running.\r\n"))
      << second.text();
  EXPECT_FALSE(second.text().contains("Tavrell login check")) << second.text();
  EXPECT_TRUE(log_text().contains("another copy is already running"));

  ASSERT_TRUE(first.choose("Download new invoices"));
  ASSERT_TRUE(first.expect_next(both_downloaded));
  EXPECT_EQ(first.exit().code, 0) << first.text();
  EXPECT_EQ(recorded_invoices(), 2U);

  // Once the first copy has ended, the next one starts as usual.
  ProgramRun later(program, sandbox_);
  ASSERT_TRUE(later.expect_next("Login successful."));
  EXPECT_EQ(later.exit().code, 0) << later.text();
}

// Deleting the lock file while the first copy runs does not let a second one in.
TEST_F(DataFolderE2e, ASecondCopyIsTurnedAwayEvenWhenTheLockFileWasDeleted) {
  ProgramRun first(program, sandbox_);
  ASSERT_TRUE(first.expect_next("Login successful."));
  ASSERT_TRUE(fs::remove(sandbox_.app_paths().data_dir() / lock_file_name));

  ProgramRun second(program, sandbox_);
  EXPECT_EQ(second.process().wait_for_exit().code, 1) << second.text();
  EXPECT_TRUE(second.text().contains("Another copy of tvx-invoice-downloader is already running.\r\n"))
      << second.text();
  EXPECT_EQ(first.exit().code, 0) << first.text();
}

// Whatever stands in the lock file's place: a folder or a link is refused before the login
// and left as it is; a file system that cannot lock at all lets the program go on, and says
// so on the screen and in the log.
TEST_F(DataFolderE2e, ALockFileThatCannotBeTrustedIsRefusedAndOneThatCannotBeLockedIsWarnedOf) {
  enum class InPlace { Folder, LinkToFile, DanglingLink, Nothing };
  struct Row {
    std::string name;
    InPlace in_place;
    std::optional<int> lock_error;  // what every lock call fails with
    bool starts;
    std::string shown;
    std::string logged;
  };
  const std::string refused =
      "Something other than a file stands where tvx-invoice-downloader keeps its lock file, so it cannot make sure "
      "that it runs only once. Remove it and start the program again.\r\nLock file: ";
  const std::string warned =
      "Warning: The file system of the data folder cannot lock files, so nothing keeps a second copy of "
      "tvx-invoice-downloader from using the same download history at the same time.";
  const Row rows[] = {
      {"a folder", InPlace::Folder, std::nullopt, false, refused, "error_kind=\"not_a_lock_file\""},
      {"a link to a file", InPlace::LinkToFile, std::nullopt, false, refused, "error_kind=\"not_a_lock_file\""},
      {"a dangling link", InPlace::DanglingLink, std::nullopt, false, refused, "error_kind=\"not_a_lock_file\""},
      {"no locks (ENOLCK)", InPlace::Nothing, ENOLCK, true, warned, "step=\"lock file system\""},
      {"no locks (ENOTSUP)", InPlace::Nothing, ENOTSUP, true, warned, "step=\"lock file system\""},
  };
  const fs::path data_dir = sandbox_.app_paths().data_dir();
  const fs::path lock_file = data_dir / lock_file_name;
  const fs::path elsewhere = sandbox_.root() / "elsewhere.txt";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(data_dir);
    fs::remove(elsewhere);
    fs::create_directories(data_dir);
    switch (row.in_place) {
      case InPlace::Folder: fs::create_directory(lock_file); break;
      case InPlace::LinkToFile:
        testing::write_file_text(elsewhere, "someone's file");
        fs::create_symlink(elsewhere, lock_file);
        break;
      case InPlace::DanglingLink: fs::create_symlink(elsewhere, lock_file); break;
      case InPlace::Nothing: break;
    }
    // Without the lock held, no file of the temporary form may go: it could be another copy's.
    const fs::path leftover = data_dir / ".tmpQw3rt9";
    testing::write_file_text(leftover, "{}");
    const auto before = fs::symlink_status(lock_file).type();
    sandbox_.set_environment("TVX_TEST_LOCK_ERROR",
                             row.lock_error ? std::optional<std::string>(std::to_string(*row.lock_error)) : std::nullopt);

    ProgramRun run(program, sandbox_);
    ASSERT_TRUE(run.expect_next(row.shown));
    if (row.starts) {
      ASSERT_TRUE(run.expect_next("Login successful."));
      EXPECT_EQ(run.exit().code, 0) << run.text();
    } else {
      ASSERT_TRUE(run.expect_next(lock_file.string()));
      EXPECT_EQ(run.process().wait_for_exit().code, 1) << run.text();
      EXPECT_FALSE(run.text().contains("Tavrell login check")) << run.text();
      EXPECT_EQ(fs::symlink_status(lock_file).type(), before);
    }
    EXPECT_TRUE(log_text().contains(row.logged)) << log_text();
    if (row.in_place == InPlace::LinkToFile) {
      EXPECT_EQ(testing::read_file_text(elsewhere), "someone's file");
    }
    EXPECT_EQ(fs::exists(fs::symlink_status(elsewhere)), row.in_place == InPlace::LinkToFile);
    EXPECT_TRUE(fs::exists(leftover));
  }
}

// A run killed outright leaves its temporary files behind; the next run, once it holds the
// lock, removes exactly those: files of the temporary form directly in the data folder and
// in the year folders, and nothing that only looks like one.
TEST_F(DataFolderE2e, TheNextRunRemovesTheLeftoversOfAKilledRunAndNothingElse) {
  const paths::AppPaths paths = sandbox_.app_paths();
  const fs::path year = paths.invoice_dir() / "2024";
  const fs::path elsewhere = sandbox_.root() / "elsewhere.pdf";
  const std::vector<fs::path> leftovers = {paths.data_dir() / ".tmpAb12Cd", year / ".tmp9zZ0aA"};
  const std::vector<fs::path> look_alikes = {
      year / ".tmpAb12C",          year / ".tmpAb12Cd7",         year / ".tmpAb-2Cd",
      year / ".TMPAb12Cd",         year / "x.tmpAb12Cd",         paths.invoice_dir() / ".tmpAb12Cd",
      paths.invoice_dir() / "Archiv" / ".tmpAb12Cd", year / "Belege" / ".tmpAb12Cd",
      paths.log_dir() / ".tmpAb12Cd"};
  for (const fs::path& file : leftovers) {
    fs::create_directories(file.parent_path());
    testing::write_file_text(file, "%PDF-1.7 half");
  }
  for (const fs::path& file : look_alikes) {
    fs::create_directories(file.parent_path());
    testing::write_file_text(file, "the user's");
  }
  const fs::path folder_of_that_name = year / ".tmpF0ld3r";
  fs::create_directories(folder_of_that_name);
  testing::write_file_text(elsewhere, "the user's");
  const fs::path link_of_that_name = year / ".tmpL1nk00";
  fs::create_symlink(elsewhere, link_of_that_name);
  // A year folder that is a link leads out of the invoice folder: nothing is removed there.
  fs::create_directories(sandbox_.root() / "linked");
  testing::write_file_text(sandbox_.root() / "linked" / ".tmpAb12Cd", "the user's");
  fs::create_directory_symlink(sandbox_.root() / "linked", paths.invoice_dir() / "2023");

  ProgramRun run(program, sandbox_);
  ASSERT_TRUE(run.expect_next("Login successful."));
  EXPECT_EQ(run.exit().code, 0) << run.text();

  for (const fs::path& file : leftovers) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << file;
    EXPECT_TRUE(log_text().contains(fmt::format("leftover temporary file removed path=\"{}\"", file.string())))
        << file << "\n" << log_text();
  }
  for (const fs::path& file : look_alikes) EXPECT_EQ(testing::read_file_text(file), "the user's") << file;
  EXPECT_TRUE(fs::is_directory(folder_of_that_name));
  EXPECT_TRUE(fs::is_symlink(link_of_that_name));
  EXPECT_EQ(testing::read_file_text(elsewhere), "the user's");
  EXPECT_TRUE(fs::exists(sandbox_.root() / "linked" / ".tmpAb12Cd"));
}

// An invoice is the user's file and gets the mode their other new files get; the history
// and the log stay private, whatever the umask.
TEST_F(DataFolderE2e, InvoicesGetTheUsersModeAndTheHistoryAndLogStayPrivate) {
  const paths::AppPaths paths = sandbox_.app_paths();
  for (const auto& [mask, invoice_mode] : {std::pair<mode_t, fs::perms>{022, fs::perms(0644)},
                                           std::pair<mode_t, fs::perms>{077, fs::perms(0600)}}) {
    SCOPED_TRACE(fmt::format("umask {:03o}", mask));
    fs::remove_all(paths.invoice_dir());
    fs::remove_all(paths.data_dir());
    const mode_t previous = ::umask(mask);  // the program inherits it
    ProgramRun run(program, sandbox_);
    ::umask(previous);
    ASSERT_TRUE(run.choose("Download new invoices"));
    ASSERT_TRUE(run.expect_next(both_downloaded)) << run.text();
    EXPECT_EQ(run.exit().code, 0) << run.text();
    std::size_t invoices = 0;
    for (const auto& entry : fs::recursive_directory_iterator(paths.invoice_dir())) {
      if (!entry.is_regular_file()) continue;
      ++invoices;
      EXPECT_EQ(entry.status().permissions(), invoice_mode) << entry.path();
    }
    EXPECT_EQ(invoices, 2U);
    EXPECT_EQ(fs::status(paths.state_file()).permissions(), fs::perms(0600));
    for (const auto& entry : fs::directory_iterator(paths.log_dir())) {
      EXPECT_EQ(entry.status().permissions(), fs::perms(0600)) << entry.path();
    }
  }
}

enum class SyncedFolder { Invoices, History };

struct FolderSyncCase {
  const char* name;
  SyncedFolder folder;
  int error;
  bool warned;  // a failure the user is told about, not a file system that cannot sync folders
};

void PrintTo(const FolderSyncCase& row, std::ostream* out) { *out << row.name; }

class FolderSyncRefused : public DataFolderE2e, public ::testing::WithParamInterface<FolderSyncCase> {};

// After the rename the file is published, whatever the folder sync answers: the invoice
// counts as downloaded, the history records it, and the next run has nothing left to do.
TEST_P(FolderSyncRefused, AfterTheRenameTheFileCountsAsSaved) {
  const FolderSyncCase& row = GetParam();
  const paths::AppPaths paths = sandbox_.app_paths();
  const fs::path folder = row.folder == SyncedFolder::History
                              ? paths.data_dir()
                              : paths.invoice_dir() / std::to_string(static_cast<int>(calendar::today_local().year()));
  sandbox_.set_environment("TVX_TEST_FOLDER_SYNC_ERROR", fmt::format("{}:{}", row.error, folder.string()));

  ProgramRun first(program, sandbox_);
  ASSERT_TRUE(first.choose("Download new invoices"));
  ASSERT_TRUE(first.expect_next(both_downloaded)) << first.text();
  EXPECT_EQ(first.exit().code, 0) << first.text();
  const std::string text = first.text();
  std::size_t warnings = 0;
  for (auto at = text.find(sync_warning); at != std::string::npos; at = text.find(sync_warning, at + 1)) ++warnings;
  EXPECT_EQ(warnings, row.warned ? 1U : 0U) << text;
  EXPECT_EQ(text.contains(folder.string()), row.warned);
  EXPECT_EQ(log_text().contains("folder sync failed"), row.warned);
  EXPECT_EQ(recorded_invoices(), 2U);

  ProgramRun second(program, sandbox_);
  ASSERT_TRUE(second.choose("Download new invoices"));
  ASSERT_TRUE(second.expect_next("Downloaded: 0  Skipped: 2  Failed: 0")) << second.text();
  EXPECT_EQ(second.exit().code, 0) << second.text();
  EXPECT_FALSE(second.text().contains("Could not")) << second.text();
  EXPECT_FALSE(second.text().contains(sync_warning)) << second.text();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderSyncRefused,
    ::testing::Values(FolderSyncCase{"invoices_EINVAL", SyncedFolder::Invoices, EINVAL, false},
                      FolderSyncCase{"invoices_ENOTSUP", SyncedFolder::Invoices, ENOTSUP, false},
                      FolderSyncCase{"invoices_EIO", SyncedFolder::Invoices, EIO, true},
                      FolderSyncCase{"history_EINVAL", SyncedFolder::History, EINVAL, false},
                      FolderSyncCase{"history_ENOTSUP", SyncedFolder::History, ENOTSUP, false},
                      FolderSyncCase{"history_EIO", SyncedFolder::History, EIO, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrell_downloader
