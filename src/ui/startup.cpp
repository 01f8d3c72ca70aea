#include "ui/startup.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "calendar/date.hpp"
#include "credentials/keyring_credential_store.hpp"
#include "logging/crash_handler.hpp"
#include "logging/event.hpp"
#include "logging/interruption_record.hpp"
#include "logging/library_messages.hpp"
#include "logging/logging_guard.hpp"
#include "paths/app_paths.hpp"
#include "paths/leftover_files.hpp"
#include "platform/console_window.hpp"
#include "platform/interruption.hpp"
#include "platform/library_messages.hpp"
#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"
#include "platform/terminal.hpp"
#include "text/path_text.hpp"
#include "ui/command_line.hpp"
#include "ui/connection_cause.hpp"
#include "ui/download_invoices.hpp"
#include "ui/exit_status.hpp"
#include "ui/folder_sync_report.hpp"
#include "ui/instance_lock.hpp"
#include "ui/log_location.hpp"
#include "ui/login_workflow.hpp"
#include "ui/menu.hpp"
#include "ui/system_folder_opener.hpp"
#include "ui/terminal_prompts.hpp"
#include "ui/unattended_run.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";
constexpr std::string_view login_operation = "login";
constexpr std::string_view menu_operation = "interactive menu";
constexpr std::string_view no_terminal =
    "tvx-invoice-downloader needs a terminal to ask for the login and show its menu.";
constexpr std::string_view no_terminal_advice =
    "For scripts and schedulers use: tvx-invoice-downloader --download-new";

int report_login_failure(const logging::LoggingGuard& guard, const LoginCheckError& error) {
  if (const vendor::VendorError* vendor_error = error.vendor_error()) {
    guard.record_vendor_failure(login_operation, *vendor_error);
  } else {
    guard.record_failure(login_operation);
  }
  platform::write_standard_error_line(error.message());
  if (const vendor::VendorError* vendor_error = error.vendor_error()) print_connection_cause(*vendor_error);
  print_log_location(guard);
  return exit_status::failed;
}

// `status_when_held` when another copy holds the lock; a lock that cannot be trusted is a failure.
int report_lock_failure(const InstanceLockError& error, int status_when_held) {
  if (error.kind() == InstanceLockError::Kind::AnotherCopyRunning) {
    logging::error(log_target, "another copy is already running");
  } else {
    logging::error(log_target, "single-copy lock refused", {{"error_kind", logging::text(error.kind_name())}});
  }
  platform::write_standard_error_line(error.message());
  if (error.kind() == InstanceLockError::Kind::NotALockFile) {
    platform::write_standard_error_line(fmt::format("Lock file: {}", text::path_to_text(error.lock_file())));
  }
  return error.kind() == InstanceLockError::Kind::AnotherCopyRunning ? status_when_held : exit_status::failed;
}

int report_menu_failure(const logging::LoggingGuard& guard, const MenuError& error) {
  guard.record_failure(menu_operation);
  platform::write_standard_error_line(error.message());
  print_log_location(guard);
  return exit_status::failed;
}

// What a run killed outright left behind. Only a copy that holds the lock may do this: the
// files of another copy at work have the same names.
void remove_leftovers_of_killed_runs() {
  const auto paths = paths::AppPaths::discover();
  if (!paths) return;  // the folder error comes at its own stage, after the login
  const paths::LeftoverSweep sweep = paths::remove_leftover_temporary_files(*paths);
  for (const auto& path : sweep.removed) {
    logging::info(log_target, "leftover temporary file removed", {{"path", logging::text(text::path_to_text(path))}});
  }
  for (const auto& [path, error] : sweep.failed) {
    logging::warn(log_target, "leftover temporary file could not be removed",
                  {{"path", logging::text(text::path_to_text(path))},
                   {"os_error", static_cast<std::int64_t>(error.value())}});
  }
}

int run_interactive(const logging::LoggingGuard& guard, const ClientFactory& create_client) {
  auto client = login_check(create_client);
  if (!client) {
    if (client.error().kind() == LoginCheckError::Kind::Cancelled) return exit_status::completed;
    return report_login_failure(guard, client.error());
  }
  const auto finished = run(std::move(*client));
  if (finished || finished.error().kind() == MenuError::Kind::Interrupted) return exit_status::completed;
  return report_menu_failure(guard, finished.error());
}

// Runs `body` while this copy holds the data folder's lock; `status_when_held` when another
// copy holds it.
int with_data_folder_lock(int status_when_held, const std::function<int()>& body) {
  const auto lock = lock_data_folder();
  if (!lock) return report_lock_failure(lock.error(), status_when_held);
  if (lock->has_value()) remove_leftovers_of_killed_runs();
  return body();
}

// Steps after the logging is up; the guard outlives everything they create. `unattended`
// is nothing for the interactive start.
int run_with_logging(const logging::LoggingGuard& guard, const ClientFactory& create_client,
                     const std::optional<UnattendedCommand>& unattended) {
  if (unattended) {
    log_unattended_start(*unattended);
    const int status = with_data_folder_lock(exit_status::another_copy_running,
                                             [&] { return run_unattended(guard, create_client, *unattended); });
    log_unattended_finish(status);
    return status;
  }
  // Without a terminal the first prompt would fail, but only after a sign-in at the portal;
  // a script that forgot its option learns at once what to use instead.
  if (!platform::input_is_terminal()) {
    logging::error(log_target, "interactive start without a terminal");
    platform::write_standard_error_line(no_terminal);
    platform::write_standard_error_line(no_terminal_advice);
    return exit_status::failed;
  }
  // The interactive start keeps the status it always had for another copy.
  return with_data_folder_lock(exit_status::failed, [&] { return run_interactive(guard, create_client); });
}

// Logging, the crash handler and the interruption handling around the run.
int run_logged(const ClientFactory& create_client, const std::optional<UnattendedCommand>& unattended) {
  const logging::LoggingGuard guard = logging::init();
  guard.install_panic_hook();
  // A crash in the middle of a prompt must not leave the user's shell in raw mode.
  logging::add_crash_cleanup(platform::restore_terminal_now);
  // What the keyring's libraries would print on the terminal goes to the log instead.
  platform::route_library_messages_to(logging::record_library_message);
  // Ctrl+C outside a prompt, a closed terminal or a shutdown ends the run at any moment;
  // it says so in the log (the terminal's restore tidies the screen).
  platform::set_interruption_report([](int signal) noexcept { logging::record_interruption(signal); });
  const platform::InterruptionGuard interruption_guard;
  const int status = run_with_logging(guard, create_client, unattended);
  // A scheduled task has nobody to press Enter.
  if (status != exit_status::completed && !unattended) platform::keep_console_window_open_after_error();
  return status;
}

}  // namespace

int run_program(const ClientFactory& create_client, int argc, const char* const* argv) {
  // The first argument, where there is one, is the program's own name.
  const std::span<const char* const> arguments =
      argc > 0 ? std::span(argv + 1, static_cast<std::size_t>(argc - 1)) : std::span<const char* const>();
  const auto current_year = static_cast<std::int32_t>(calendar::today_local().year());
  const auto command = parse_command_line(arguments, current_year);
  if (!command) {
    print_usage_error(command.error());
    return exit_status::usage_error;
  }
  if (std::holds_alternative<ShowHelp>(*command)) {
    platform::write_standard_output_line(help_text());
    return exit_status::completed;
  }
  if (std::holds_alternative<ShowVersion>(*command)) {
    platform::write_standard_output_line(version_line());
    return exit_status::completed;
  }
  const auto* unattended = std::get_if<UnattendedCommand>(&*command);
  return run_logged(create_client, unattended ? std::optional(*unattended) : std::nullopt);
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
