#include "ui/menu.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "calendar/date.hpp"
#include "credentials/logout.hpp"
#include "error/try.hpp"
#include "logging/event.hpp"
#include "logging/panic.hpp"
#include "platform/directories.hpp"
#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"
#include "state/download_state.hpp"
#include "text/path_text.hpp"
#include "ui/log_location.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";

enum class Next { StayInMenu, Leave };

// Escape stays a value (nothing); Ctrl+C and an unusable terminal end the menu.
template <typename T>
std::expected<std::optional<T>, MenuError> answer_of(PromptResult<T> result) {
  if (!result) {
    return std::unexpected(result.error().kind() == PromptError::Kind::Interrupted ? MenuError::interrupted()
                                                                                   : MenuError::read_choice());
  }
  return std::move(*result);
}

bool needs_history(MenuChoice choice) {
  switch (choice) {
    case MenuChoice::DownloadNew:
    case MenuChoice::DownloadYear:
    case MenuChoice::RedownloadYear:
    case MenuChoice::ClearHistory:
      return true;
    default:
      return false;
  }
}

std::int32_t current_year() { return static_cast<std::int32_t>(calendar::today_local().year()); }

std::optional<state::DownloadState> load_history(const paths::AppPaths& paths) {
  auto loaded = state::DownloadState::load(paths);
  if (loaded) return std::move(*loaded);
  logging::error(log_target, "download history could not be loaded");
  platform::write_standard_error_line(loaded.error().message());
  platform::write_standard_error_line(
      "Downloads and history clearing are unavailable until the download history is repaired.");
  print_log_hint();
  return std::nullopt;
}

std::expected<void, MenuError> open_folder(const std::filesystem::path& folder, FolderOpener& opener,
                                           MenuError::Kind create_failed, MenuError::Kind open_failed) {
  if (auto created = platform::create_directory_tree(folder); !created) {
    return std::unexpected(MenuError::folder(create_failed, created.error()));
  }
  if (auto opened = opener.open(folder); !opened) {
    return std::unexpected(MenuError::folder(open_failed, opened.error()));
  }
  return {};
}

// A folder that cannot be shown is reported and the menu goes on. Its path follows the
// message, so that the user can open it by hand.
void report_folder_failure(const std::expected<void, MenuError>& opened, std::string_view folder,
                           const std::filesystem::path& path) {
  if (opened) return;
  logging::warn(log_target, "folder could not be opened", {{"folder", logging::text(folder)}});
  platform::write_standard_error_line(opened.error().message());
  platform::write_standard_error_line(fmt::format("Folder: {}", text::path_to_text(path)));
  print_log_hint();
}

class Menu {
 public:
  Menu(credentials::CredentialStore& store, MenuPrompts& prompts, FolderOpener& opener,
       vendor::VendorClient session, paths::AppPaths paths, const DownloadCommand& download)
      : store_(store),
        prompts_(prompts),
        opener_(opener),
        session_(std::move(session)),
        paths_(std::move(paths)),
        download_(download) {}

  std::expected<void, MenuError> run() {
    history_ = load_history(paths_);
    while (true) {
      TRY_ASSIGN(const std::optional<MenuChoice> choice, answer_of(prompts_.choice()));
      if (!choice) return {};
      logging::info(log_target, "menu action selected",
                    {{"choice", logging::display(menu_choice_name(*choice))}});
      if (needs_history(*choice) && !history_) {
        report_unavailable_state();
        continue;
      }
      TRY_ASSIGN(const Next next, carry_out(*choice));
      if (next == Next::Leave) return {};
    }
  }

 private:
  std::expected<Next, MenuError> carry_out(MenuChoice choice) {
    switch (choice) {
      case MenuChoice::DownloadNew:
        download(std::nullopt, state::DownloadMode::NewOnly);
        return Next::StayInMenu;
      case MenuChoice::DownloadYear:
        TRY(download_year());
        return Next::StayInMenu;
      case MenuChoice::RedownloadYear:
        TRY(redownload_year());
        return Next::StayInMenu;
      case MenuChoice::ClearHistory:
        TRY(clear_history());
        return Next::StayInMenu;
      case MenuChoice::OpenFolder:
        report_folder_failure(open_download_folder(paths_, opener_), "downloads", paths_.invoice_dir());
        return Next::StayInMenu;
      case MenuChoice::OpenLogFolder:
        report_folder_failure(open_log_folder(paths_, opener_), "logs", paths_.log_dir());
        return Next::StayInMenu;
      case MenuChoice::LogOut:
        TRY(log_out());
        return Next::Leave;
      case MenuChoice::Exit:
        return Next::Leave;
    }
    logging::panic("a menu choice is one of the declared entries");
  }

  void download(std::optional<std::int32_t> year, state::DownloadMode mode) {
    download_(year, *session_, paths_, *history_, mode);
  }

  std::expected<void, MenuError> download_year() {
    TRY_ASSIGN(const std::optional<std::int32_t> year, answer_of(prompts_.year(current_year())));
    if (year) download(*year, state::DownloadMode::NewOnly);
    return {};
  }

  std::expected<void, MenuError> redownload_year() {
    TRY_ASSIGN(const std::optional<std::int32_t> year, answer_of(prompts_.year(current_year())));
    if (!year) return {};
    TRY_ASSIGN(const std::optional<bool> confirmed, answer_of(prompts_.confirm_redownload(*year)));
    if (confirmed.value_or(false)) download(*year, state::DownloadMode::Redownload);
    return {};
  }

  std::expected<void, MenuError> clear_history() {
    TRY_ASSIGN(const std::optional<bool> confirmed, answer_of(prompts_.confirm_clear_history()));
    if (!confirmed.value_or(false)) return {};
    if (auto cleared = history_->clear(paths_); !cleared) {
      logging::error(log_target, "download history could not be cleared");
      platform::write_standard_error_line(
          fmt::format("Could not clear download history: {}", cleared.error().message()));
      print_log_hint();
      return {};
    }
    platform::write_standard_output_line("Download history cleared. Existing PDFs were not changed.");
    return {};
  }

  std::expected<void, MenuError> log_out() {
    if (auto removed = credentials::logout(store_, session_); !removed) {
      return std::unexpected(MenuError::logout(removed.error()));
    }
    platform::write_standard_output_line("Logged out. Saved login details were removed.");
    return {};
  }

  credentials::CredentialStore& store_;
  MenuPrompts& prompts_;
  FolderOpener& opener_;
  std::optional<vendor::VendorClient> session_;
  paths::AppPaths paths_;
  const DownloadCommand& download_;
  std::optional<state::DownloadState> history_;
};

}  // namespace

std::expected<void, MenuError> run_menu(credentials::CredentialStore& store, MenuPrompts& prompts,
                                        FolderOpener& opener, vendor::VendorClient session,
                                        paths::AppPaths paths, const DownloadCommand& download) {
  Menu menu(store, prompts, opener, std::move(session), std::move(paths), download);
  return menu.run();
}

std::expected<void, MenuError> open_download_folder(const paths::AppPaths& paths, FolderOpener& opener) {
  return open_folder(paths.invoice_dir(), opener, MenuError::Kind::CreateDownloadFolder,
                     MenuError::Kind::OpenDownloadFolder);
}

std::expected<void, MenuError> open_log_folder(const paths::AppPaths& paths, FolderOpener& opener) {
  return open_folder(paths.log_dir(), opener, MenuError::Kind::CreateLogFolder, MenuError::Kind::OpenLogFolder);
}

void report_unavailable_state() {
  platform::write_standard_error_line(
      "This action is unavailable because the download history could not be loaded. The existing "
      "history will not be overwritten.");
}

}  // namespace tavrell_downloader::ui
