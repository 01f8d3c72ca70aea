#include "ui/unattended_run.hpp"

#include <expected>
#include <optional>
#include <string_view>

#include "credentials/keyring_credential_store.hpp"
#include "logging/event.hpp"
#include "paths/app_paths.hpp"
#include "platform/standard_error.hpp"
#include "state/download_state.hpp"
#include "ui/connection_cause.hpp"
#include "ui/download_invoices.hpp"
#include "ui/exit_status.hpp"
#include "ui/log_location.hpp"
#include "ui/saved_login.hpp"
#include "ui/silent_progress.hpp"
#include "ui/vendor_login.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";
constexpr std::string_view login_operation = "login";
constexpr std::string_view download_operation = "unattended download";
constexpr std::string_view save_login_advice = "Start tvx-invoice-downloader once in a terminal and save your login.";

// The signed-in client, or the exit status of a login that did not work.
std::expected<vendor::VendorClient, int> sign_in(const logging::LoggingGuard& guard,
                                                 const ClientFactory& create_client) {
  credentials::KeyringCredentialStore store;
  VendorLogin service(create_client);
  auto client = login_with_saved_details(store, service);
  if (client) return std::move(*client);
  if (const vendor::VendorError* vendor_error = client.error().vendor_error()) {
    guard.record_vendor_failure(login_operation, *vendor_error);
  } else {
    guard.record_failure(login_operation);
  }
  platform::write_standard_error_line(client.error().message());
  if (const vendor::VendorError* vendor_error = client.error().vendor_error()) print_connection_cause(*vendor_error);
  const bool needs_a_new_login = client.error().needs_a_new_login();
  if (needs_a_new_login) platform::write_standard_error_line(save_login_advice);
  print_log_location(guard);
  return std::unexpected(needs_a_new_login ? exit_status::no_usable_login : exit_status::failed);
}

int report_failure(const logging::LoggingGuard& guard, std::string_view message) {
  guard.record_failure(download_operation);
  platform::write_standard_error_line(message);
  print_log_location(guard);
  return exit_status::failed;
}

// A stopped batch leaves invoices unattempted, which is a failed run rather than a run
// with failed invoices: the history that would record them is what broke.
int status_of(const std::optional<batch::BatchSummary>& summary) {
  if (!summary || summary->stop) return exit_status::failed;
  if (!summary->failures.empty()) return exit_status::invoices_failed;
  return exit_status::completed;
}

int download(const logging::LoggingGuard& guard, const ClientFactory& create_client,
             const UnattendedCommand& command) {
  const auto client = sign_in(guard, create_client);
  if (!client) return client.error();
  const auto paths = paths::AppPaths::discover();
  if (!paths) return report_failure(guard, paths.error().message());
  auto history = state::DownloadState::load(*paths);
  if (!history) return report_failure(guard, history.error().message());
  SilentProgress progress;
  const DownloadReporting reporting{.progress = progress, .results_shown = !command.quiet, .saved_files_listed = true};
  const auto summary = download_invoices(command.year, *client, *paths, *history, state::DownloadMode::NewOnly,
                                         reporting);
  if (!summary) guard.record_failure(download_operation);
  return status_of(summary);
}

}  // namespace

void log_unattended_start(const UnattendedCommand& command) {
  const auto quiet = logging::display(command.quiet ? "true" : "false");
  if (command.year) {
    logging::info(log_target, "unattended run started",
                  {{"command", logging::display("download-year")}, {"year", *command.year}, {"quiet", quiet}});
  } else {
    logging::info(log_target, "unattended run started",
                  {{"command", logging::display("download-new")}, {"quiet", quiet}});
  }
}

void log_unattended_finish(int status) {
  logging::info(log_target, "unattended run finished", {{"exit_status", status}});
}

int run_unattended(const logging::LoggingGuard& guard, const ClientFactory& create_client,
                   const UnattendedCommand& command) {
  return download(guard, create_client, command);
}

}  // namespace tavrell_downloader::ui
