#include "ui/startup.hpp"

#include "credentials/keyring_credential_store.hpp"
#include "logging/crash_handler.hpp"
#include "logging/logging_guard.hpp"
#include "paths/app_paths.hpp"
#include "platform/standard_error.hpp"
#include "platform/terminal.hpp"
#include "ui/download_invoices.hpp"
#include "ui/log_location.hpp"
#include "ui/login_workflow.hpp"
#include "ui/menu.hpp"
#include "ui/system_folder_opener.hpp"
#include "ui/terminal_prompts.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view login_operation = "login";
constexpr std::string_view menu_operation = "interactive menu";

int report_login_failure(const logging::LoggingGuard& guard, const LoginCheckError& error) {
  if (const vendor::VendorError* vendor_error = error.vendor_error()) {
    guard.record_vendor_failure(login_operation, *vendor_error);
  } else {
    guard.record_failure(login_operation);
  }
  platform::write_standard_error_line(error.message());
  print_log_location(guard);
  return 1;
}

int report_menu_failure(const logging::LoggingGuard& guard, const MenuError& error) {
  guard.record_failure(menu_operation);
  platform::write_standard_error_line(error.message());
  print_log_location(guard);
  return 1;
}

// Steps after the logging is up; the guard outlives everything they create.
int run_with_logging(const logging::LoggingGuard& guard, const ClientFactory& create_client) {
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
  return run_with_logging(guard, create_client);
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
  return run_menu(store, prompts, opener, std::move(client), std::move(*paths), download);
}

}  // namespace tavrell_downloader::ui
