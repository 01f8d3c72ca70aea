#include "ui/startup.hpp"

#include <optional>

#include "credentials/keyring_credential_store.hpp"
#include "logging/crash_handler.hpp"
#include "logging/event.hpp"
#include "logging/interruption_record.hpp"
#include "logging/library_messages.hpp"
#include "logging/logging_guard.hpp"
#include "paths/app_paths.hpp"
#include "platform/console_window.hpp"
#include "platform/directories.hpp"
#include "platform/file_lock.hpp"
#include "platform/interruption.hpp"
#include "platform/library_messages.hpp"
#include "platform/standard_error.hpp"
#include "platform/terminal.hpp"
#include "ui/connection_cause.hpp"
#include "ui/download_invoices.hpp"
#include "ui/folder_sync_report.hpp"
#include "ui/log_location.hpp"
#include "ui/login_workflow.hpp"
#include "ui/menu.hpp"
#include "ui/progress_terminal.hpp"
#include "ui/system_folder_opener.hpp"
#include "ui/terminal_prompts.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";
constexpr std::string_view login_operation = "login";
constexpr std::string_view menu_operation = "interactive menu";
constexpr std::string_view lock_file_name = "tvx-invoice-downloader.lock";
constexpr std::string_view already_running = "Another copy of tvx-invoice-downloader is already running.";

struct AnotherCopyRunning {};

int report_login_failure(const logging::LoggingGuard& guard, const LoginCheckError& error) {
  if (const vendor::VendorError* vendor_error = error.vendor_error()) {
    guard.record_vendor_failure(login_operation, *vendor_error);
  } else {
    guard.record_failure(login_operation);
  }
  platform::write_standard_error_line(error.message());
  if (const vendor::VendorError* vendor_error = error.vendor_error()) print_connection_cause(*vendor_error);
  print_log_location(guard);
  return 1;
}

int report_menu_failure(const logging::LoggingGuard& guard, const MenuError& error) {
  guard.record_failure(menu_operation);
  platform::write_standard_error_line(error.message());
  print_log_location(guard);
  return 1;
}

// The lock that keeps a second copy of the program off this data folder: the history is
// loaded once and written back whole, so two copies at once would each save only their own
// records and drop the other's. Nothing when the lock file cannot be made: a data folder
// that cannot hold it cannot hold a history either, and start-up goes on as it does
// without logging, to the login and to the folder errors of their own stages. The error
// when another copy holds the lock.
std::expected<std::optional<platform::FileLock>, AnotherCopyRunning> lock_data_folder() {
  const auto data_dir = paths::AppPaths::discover_application_data();
  if (!data_dir) return std::nullopt;
  if (auto created = platform::create_directory_tree(*data_dir); !created) {
    logging::warn(log_target, "single-copy lock unavailable", {{"step", logging::text("create data folder")}});
    return std::nullopt;
  }
  auto lock = platform::lock_file_exclusively(*data_dir / lock_file_name);
  if (lock) return std::move(*lock);
  if (lock.error() == std::errc::resource_unavailable_try_again) return std::unexpected(AnotherCopyRunning{});
  logging::warn(log_target, "single-copy lock unavailable", {{"step", logging::text("open lock file")}});
  return std::nullopt;
}

// Steps after the logging is up; the guard outlives everything they create.
int run_with_logging(const logging::LoggingGuard& guard, const ClientFactory& create_client) {
  const auto lock = lock_data_folder();
  if (!lock) {
    logging::error(log_target, "another copy is already running");
    platform::write_standard_error_line(already_running);
    return 1;
  }
  auto client = login_check(create_client);
  if (!client) {
    if (client.error().kind() == LoginCheckError::Kind::Cancelled) return 0;
    return report_login_failure(guard, client.error());
  }
  const auto finished = run(std::move(*client));
  if (finished || finished.error().kind() == MenuError::Kind::Interrupted) return 0;
  return report_menu_failure(guard, finished.error());
}

}  // namespace

int run_program(const ClientFactory& create_client) {
  const logging::LoggingGuard guard = logging::init();
  guard.install_panic_hook();
  // A crash in the middle of a prompt must not leave the user's shell in raw mode.
  logging::add_crash_cleanup(platform::restore_terminal_now);
  // What the keyring's libraries would print on the terminal goes to the log instead.
  platform::route_library_messages_to(logging::record_library_message);
  // Ctrl+C outside a prompt, a closed terminal or a shutdown ends the run at any moment;
  // it leaves a clean screen and says so in the log.
  platform::set_interruption_report([](int signal) noexcept {
    erase_indicator_now();
    logging::record_interruption(signal);
  });
  const platform::InterruptionGuard interruption_guard;
  const int status = run_with_logging(guard, create_client);
  if (status != 0) platform::keep_console_window_open_after_error();
  return status;
}

std::expected<void, MenuError> run(vendor::VendorClient client) {
  auto paths = paths::AppPaths::discover();
  if (!paths) return std::unexpected(MenuError::path(paths.error()));
  credentials::KeyringCredentialStore store;
  TerminalPrompts prompts;
  SystemFolderOpener opener;
  const DownloadCommand download = [](std::optional<std::int32_t> year, const vendor::VendorClient& session,
                                      const paths::AppPaths& folders, state::DownloadState& history,
                                      state::DownloadMode mode) {
    download_invoices(year, session, folders, history, mode);
  };
  auto finished = run_menu(store, prompts, opener, std::move(client), std::move(*paths), download);
  // What a menu action saved outside a download (clearing the history) is told about here.
  report_folder_sync_failures();
  return finished;
}

}  // namespace tavrell_downloader::ui
