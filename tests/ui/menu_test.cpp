// The menu loop driven through scripted prompts, a recording folder opener, a credential
// store in memory and a recording download command, on real folders: what is asked, what
// runs with which year and mode, what the user reads, and what happens to the history file.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/date.hpp"
#include "support/captured_stream.hpp"
#include "support/file_text.hpp"
#include "support/shell_fakes.hpp"
#include "support/temp_dir.hpp"
#include "ui/menu.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::ui {
namespace {

using testing::CapturedStream;

constexpr std::string_view broken_history = "{ not json";
constexpr std::string_view empty_history = "{\n  \"downloaded_invoices\": {}\n}\n";
constexpr std::string_view refusal =
    "This action is unavailable because the download history could not be loaded. The existing history will "
    "not be overwritten.\n";

const std::int32_t this_year = static_cast<std::int32_t>(calendar::today_local().year());
const std::string ask_year = fmt::format("year {}", this_year);

PromptResult<MenuChoice> pick(MenuChoice choice) { return choice; }
const PromptResult<MenuChoice> escape_menu = std::optional<MenuChoice>();
const PromptResult<MenuChoice> ctrl_c_menu = std::unexpected(fakes::interrupted());
const PromptResult<MenuChoice> broken_menu = std::unexpected(fakes::terminal_failed());
const PromptResult<bool> yes = true;
const PromptResult<bool> no = false;
const PromptResult<bool> enter_default_no = std::optional<bool>(false);
const PromptResult<bool> escape_answer = std::optional<bool>();
const PromptResult<std::int32_t> escape_year = std::optional<std::int32_t>();
const PromptResult<std::int32_t> ctrl_c_year = std::unexpected(fakes::interrupted());

struct Case {
  std::string name;
  std::vector<PromptResult<MenuChoice>> choices;
  std::vector<PromptResult<std::int32_t>> years;
  std::vector<PromptResult<bool>> confirmations;
  std::optional<std::string_view> history_file;  // nothing: no file
  bool opener_fails = false;
  bool removing_fails = false;
  // Expected:
  std::string outcome;  // "ok" or the MenuError message
  std::vector<std::string> asked;
  std::vector<std::string> downloads;  // "<year or recent> <mode>"
  std::string out;
  std::string err;  // "{invoice_dir}" and "{log_dir}" stand for the folders' paths
  std::optional<std::string_view> history_file_after;  // nothing: no file
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::vector<Case> cases() {
  using enum MenuChoice;
  return {
      {"EscapeAtTheListLeaves", {escape_menu}, {}, {}, std::nullopt, false, false,
       "ok", {"choice"}, {}, "", "", std::nullopt},
      {"ExitLeaves", {pick(Exit)}, {}, {}, std::nullopt, false, false, "ok", {"choice"}, {}, "", "", std::nullopt},
      {"CtrlCAtTheListInterrupts", {ctrl_c_menu}, {}, {}, std::nullopt, false, false,
       "Operation interrupted.", {"choice"}, {}, "", "", std::nullopt},
      {"UnreadableTerminalFails", {broken_menu}, {}, {}, std::nullopt, false, false,
       "Could not read a menu choice from the terminal.", {"choice"}, {}, "", "", std::nullopt},
      {"DownloadNewUsesTheRecentRange", {pick(DownloadNew), pick(Exit)}, {}, {}, std::nullopt, false, false,
       "ok", {"choice", "choice"}, {"recent NewOnly"}, "", "", std::nullopt},
      {"DownloadYearAsksTheYear", {pick(DownloadYear), pick(Exit)}, {2024}, {}, std::nullopt, false, false,
       "ok", {"choice", ask_year, "choice"}, {"2024 NewOnly"}, "", "", std::nullopt},
      {"EscapeAtTheYearReturnsToTheMenu", {pick(DownloadYear), pick(Exit)}, {escape_year}, {}, std::nullopt,
       false, false, "ok", {"choice", ask_year, "choice"}, {}, "", "", std::nullopt},
      {"CtrlCAtTheYearInterrupts", {pick(DownloadYear)}, {ctrl_c_year}, {}, std::nullopt, false, false,
       "Operation interrupted.", {"choice", ask_year}, {}, "", "", std::nullopt},
      {"RedownloadConfirmed", {pick(RedownloadYear), pick(Exit)}, {2023}, {yes}, std::nullopt, false, false,
       "ok", {"choice", ask_year, "confirm_redownload 2023", "choice"}, {"2023 Redownload"}, "", "",
       std::nullopt},
      {"RedownloadDeclinedByDefault", {pick(RedownloadYear), pick(Exit)}, {2023}, {enter_default_no},
       std::nullopt, false, false, "ok", {"choice", ask_year, "confirm_redownload 2023", "choice"}, {}, "", "",
       std::nullopt},
      {"RedownloadEscaped", {pick(RedownloadYear), pick(Exit)}, {2023}, {escape_answer}, std::nullopt, false,
       false, "ok", {"choice", ask_year, "confirm_redownload 2023", "choice"}, {}, "", "", std::nullopt},
      {"ClearHistoryConfirmed", {pick(ClearHistory), pick(Exit)}, {}, {yes}, std::nullopt, false, false, "ok",
       {"choice", "confirm_clear_history", "choice"}, {},
       "Download history cleared. Existing PDFs were not changed.\n", "", empty_history},
      {"ClearHistoryDeclined", {pick(ClearHistory), pick(Exit)}, {}, {no}, std::nullopt, false, false, "ok",
       {"choice", "confirm_clear_history", "choice"}, {}, "", "", std::nullopt},
      {"BrokenHistoryRefusesTheHistoryEntries",
       {pick(DownloadNew), pick(DownloadYear), pick(RedownloadYear), pick(ClearHistory), pick(Exit)}, {}, {},
       broken_history, false, false, "ok", {"choice", "choice", "choice", "choice", "choice"}, {}, "",
       "The download history file is malformed or has an unsupported schema.\n"
       "Downloads and history clearing are unavailable until the download history is repaired.\n" +
           std::string(refusal) + std::string(refusal) + std::string(refusal) + std::string(refusal),
       broken_history},
      {"BrokenHistoryStillOpensFolders", {pick(OpenFolder), pick(OpenLogFolder), pick(Exit)}, {}, {},
       broken_history, false, false, "ok", {"choice", "choice", "choice"}, {}, "",
       "The download history file is malformed or has an unsupported schema.\n"
       "Downloads and history clearing are unavailable until the download history is repaired.\n",
       broken_history},
      {"FolderThatCannotBeOpenedKeepsTheMenu", {pick(OpenFolder), pick(OpenLogFolder), pick(Exit)}, {}, {},
       std::nullopt, true, false, "ok", {"choice", "choice", "choice"}, {}, "",
       "Could not open the invoice download folder.\nFolder: {invoice_dir}\n"
       "Could not open the application log folder.\nFolder: {log_dir}\n",
       std::nullopt},
      {"LogOutRemovesTheLoginAndLeaves", {pick(LogOut)}, {}, {}, std::nullopt, false, false, "ok", {"choice"}, {},
       "Logged out. Saved login details were removed.\n", "", std::nullopt},
      {"FailedLogOutEndsTheMenu", {pick(LogOut)}, {}, {}, std::nullopt, false, true,
       "The saved login details could not be removed from the operating-system credential store.", {"choice"},
       {}, "", "", std::nullopt},
  };
}

class Menu : public ::testing::TestWithParam<Case> {
 protected:
  testing::TempDir folder;
  paths::AppPaths paths{folder / "data", folder / "Downloads" / "Tavrell"};
};

TEST_P(Menu, RunsTheChosenEntries) {
  const Case& c = GetParam();
  if (c.history_file) {
    std::filesystem::create_directories(paths.data_dir());
    testing::write_file_text(paths.state_file(), *c.history_file);
  }
  fakes::MemoryCredentialStore store;
  store.stored = credentials::Credentials{"100200", "password"};
  store.removing_fails = c.removing_fails;
  fakes::ScriptedMenuPrompts prompts;
  prompts.choices.assign(c.choices.begin(), c.choices.end());
  prompts.years.assign(c.years.begin(), c.years.end());
  prompts.confirmations.assign(c.confirmations.begin(), c.confirmations.end());
  fakes::RecordingFolderOpener opener;
  if (c.opener_fails) opener.failure = std::error_code(1, std::generic_category());
  std::vector<std::string> downloads;
  const DownloadCommand download = [&downloads](std::optional<std::int32_t> year, const vendor::VendorClient&,
                                                const paths::AppPaths&, state::DownloadState&,
                                                state::DownloadMode mode) {
    downloads.push_back(fmt::format("{} {}", year ? std::to_string(*year) : "recent", download_mode_name(mode)));
  };
  auto session = vendor::VendorClient::with_base_url(*web::url::Url::parse("https://portal.invalid/"));
  ASSERT_TRUE(session.has_value());

  std::string outcome;
  std::string out;
  std::string err;
  {
    CapturedStream captured_out(1);
    CapturedStream captured_err(2);
    const auto result = run_menu(store, prompts, opener, std::move(*session), paths, download);
    outcome = result ? "ok" : std::string(result.error().message());
    out = captured_out.text();
    err = captured_err.text();
  }

  EXPECT_EQ(outcome, c.outcome);
  EXPECT_EQ(prompts.asked, c.asked);
  EXPECT_EQ(downloads, c.downloads);
  EXPECT_EQ(out, c.out);
  EXPECT_EQ(err, fmt::format(fmt::runtime(c.err), fmt::arg("invoice_dir", paths.invoice_dir().string()),
                             fmt::arg("log_dir", paths.log_dir().string())));
  if (c.history_file_after) {
    EXPECT_EQ(testing::read_file_text(paths.state_file()), *c.history_file_after);
  } else {
    EXPECT_FALSE(std::filesystem::exists(paths.state_file()));
  }
}

INSTANTIATE_TEST_SUITE_P(Entries, Menu, ::testing::ValuesIn(cases()), [](const auto& info) { return info.param.name; });

TEST(MenuLogOut, EmptiesTheStoreEvenWhenNothingWasSaved) {
  testing::TempDir folder;
  fakes::MemoryCredentialStore store;
  fakes::ScriptedMenuPrompts prompts;
  prompts.choices.push_back(MenuChoice::LogOut);
  fakes::RecordingFolderOpener opener;
  auto session = vendor::VendorClient::with_base_url(*web::url::Url::parse("https://portal.invalid/"));
  ASSERT_TRUE(session.has_value());
  CapturedStream captured_out(1);
  EXPECT_TRUE(run_menu(store, prompts, opener, std::move(*session), {folder / "data", folder / "invoices"}, {}));
  ASSERT_TRUE(store.stored.has_value());
  EXPECT_FALSE(store.stored->has_value());
  EXPECT_EQ(captured_out.text(), "Logged out. Saved login details were removed.\n");
}

TEST(OpenFolder, CreatesTheMissingFolderBeforeOpeningIt) {
  testing::TempDir folder;
  const paths::AppPaths paths{folder / "data", folder / "Downloads" / "Tavrell"};
  fakes::RecordingFolderOpener opener;
  ASSERT_TRUE(open_download_folder(paths, opener));
  ASSERT_TRUE(open_log_folder(paths, opener));
  EXPECT_EQ(opener.opened, (std::vector<std::filesystem::path>{paths.invoice_dir(), paths.log_dir()}));
  EXPECT_TRUE(std::filesystem::is_directory(paths.invoice_dir()));
  EXPECT_TRUE(std::filesystem::is_directory(paths.log_dir()));
}

TEST(OpenFolder, AFileInTheWayIsACreationFailureAndNothingIsOpened) {
  testing::TempDir folder;
  testing::write_file_text(folder / "Downloads", "not a folder");
  testing::write_file_text(folder / "data", "not a folder");
  const paths::AppPaths paths{folder / "data", folder / "Downloads" / "Tavrell"};
  fakes::RecordingFolderOpener opener;
  const auto downloads = open_download_folder(paths, opener);
  const auto logs = open_log_folder(paths, opener);
  ASSERT_FALSE(downloads);
  ASSERT_FALSE(logs);
  EXPECT_EQ(downloads.error().message(), "Could not create the invoice download folder.");
  EXPECT_EQ(logs.error().message(), "Could not create the application log folder.");
  EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace tavrell_downloader::ui
