#include "ui/download_invoices.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "batch/download_plan.hpp"
#include "batch/run_download_plan.hpp"
#include "calendar/date.hpp"
#include "discovery/discover.hpp"
#include "platform/known_folders.hpp"
#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"
#include "text/path_text.hpp"
#include "text/utf8.hpp"
#include "ui/connection_cause.hpp"
#include "ui/folder_sync_report.hpp"
#include "ui/log_location.hpp"
#include "ui/progress_terminal.hpp"
#include "vendor/invoices/date_ranges.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::size_t displayed_id_characters = 120;

std::expected<vendor::orders::DateRange, vendor::VendorError> date_range(std::optional<std::int32_t> year) {
  if (year) return vendor::invoices::year_date_range(*year);
  return vendor::invoices::recent_date_range(calendar::today_local());
}

// The spinner gives way to the discovery bar at the first order progress; the bar then
// follows every step.
class DiscoveryProgress {
 public:
  explicit DiscoveryProgress(ProgressDisplay& display) : display_(display) {}

  void operator()(const discovery::DiscoveryEvent& event) {
    const auto* progress = std::get_if<discovery::OrderProgress>(&event);
    if (progress == nullptr) return;
    if (!bar_shown_) {
      display_.show_bar(ProgressBar::Discovery, progress->total);
      bar_shown_ = true;
    }
    display_.set_position(progress->completed);
  }

 private:
  ProgressDisplay& display_;
  bool bar_shown_ = false;
};

std::expected<discovery::DiscoveryReport, discovery::DiscoveryError> find_invoices(
    const std::expected<vendor::orders::DateRange, vendor::VendorError>& range, const vendor::VendorClient& client,
    const paths::AppPaths& paths, state::DownloadState& history, state::DownloadMode mode, ProgressDisplay& progress) {
  progress.show_spinner();
  if (!range) {
    progress.clear();
    return std::unexpected(discovery::DiscoveryError{{}, discovery::DiscoveryFailure::vendor(range.error())});
  }
  DiscoveryProgress on_event(progress);
  auto report = discovery::discover(client, paths, history, *range, mode, std::ref(on_event));
  progress.clear();
  return report;
}

void print_found_line(const batch::DownloadPlan& plan, const discovery::DiscoveryReport& report) {
  platform::write_standard_output_line(fmt::format("Found: {}  Cached orders: {}  Skipped: {}  Pending: {}",
                                                   plan.discovered, report.cached_orders, plan.skipped,
                                                   plan.pending.size()));
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " and " : ", ";
    out += items[i];
  }
  return out;
}

// Where the new files went, so that the user need not look for them.
void print_saved_folders(const batch::BatchSummary& summary, const paths::AppPaths& paths) {
  if (summary.saved_years.empty()) return;
  std::vector<std::string> folders;
  for (const std::chrono::year year : summary.saved_years) {
    folders.push_back(platform::display_path(paths.invoice_year_directory(year)));
  }
  platform::write_standard_output_line(fmt::format("Saved in {}.", listed(folders)));
}

// "New" depends on a range the user did not choose; saying which keeps an order just
// outside it from looking forgotten.
void print_covered_range(const vendor::orders::DateRange& range) {
  platform::write_standard_output_line(fmt::format("Checked orders from {} to {}.", calendar::format_iso_date(range.start),
                                                   calendar::format_iso_date(range.end)));
}

batch::BatchSummary run_batch(const vendor::VendorClient& client, const paths::AppPaths& paths,
                              state::DownloadState& history, batch::DownloadPlan plan, ProgressDisplay& progress) {
  progress.show_bar(ProgressBar::Download, plan.pending.size());
  auto summary = batch::run_download_plan(client, paths, history, std::move(plan),
                                          [&progress](std::size_t handled) { progress.set_position(handled); });
  progress.clear();
  return summary;
}

void print_saved_files(const batch::BatchSummary& summary) {
  for (const auto& file : summary.saved_files) platform::write_standard_output_line(text::path_to_text(file));
}

}  // namespace

std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode) {
  TerminalProgress progress;
  return download_invoices(year, client, paths, history, mode, progress);
}

std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode, ProgressDisplay& progress) {
  return download_invoices(year, client, paths, history, mode, DownloadReporting{.progress = progress});
}

std::optional<batch::BatchSummary> download_invoices(std::optional<std::int32_t> year,
                                                     const vendor::VendorClient& client,
                                                     const paths::AppPaths& paths, state::DownloadState& history,
                                                     state::DownloadMode mode, const DownloadReporting& reporting) {
  const auto range = date_range(year);
  auto report = find_invoices(range, client, paths, history, mode, reporting.progress);
  if (!report) {
    print_discovery_warnings(report.error().warnings);
    platform::write_standard_error_line(fmt::format("Could not discover invoices: {}", report.error().message()));
    if (const auto* vendor_error = report.error().failure.vendor_error()) print_connection_cause(*vendor_error);
    report_folder_sync_failures();
    print_log_hint();
    return std::nullopt;
  }
  print_discovery_warnings(report->warnings);
  auto plan = batch::DownloadPlan::create(std::move(report->invoices), history, mode);
  if (reporting.results_shown) print_found_line(plan, *report);
  auto summary = run_batch(client, paths, history, std::move(plan), reporting.progress);
  if (reporting.results_shown && reporting.saved_files_listed) print_saved_files(summary);
  if (reporting.results_shown) {
    print_summary(summary, report->warnings.size());
    print_saved_folders(summary, paths);
    if (!year) print_covered_range(*range);
  } else {
    print_summary_problems(summary);
  }
  report_folder_sync_failures();
  if (!summary.failures.empty()) print_log_hint();
  return summary;
}

void print_discovery_warnings(std::span<const discovery::DiscoveryWarning> warnings) {
  if (warnings.empty()) return;
  platform::write_standard_error_line(fmt::format("Invoice-link warnings: {}", warnings.size()));
  for (const auto& warning : warnings) {
    platform::write_standard_error_line(fmt::format("Order warning: {}", warning.message()));
  }
}

void print_summary(const batch::BatchSummary& summary, std::size_t discovery_warning_count) {
  platform::write_standard_output_line(
      fmt::format("Downloaded: {}  Skipped: {}  Failed: {}  Naming warnings: {}  Discovery warnings: {}",
                  summary.downloaded, summary.skipped, summary.failures.size(), summary.naming_warnings.size(),
                  discovery_warning_count));
  print_summary_problems(summary);
}

void print_summary_problems(const batch::BatchSummary& summary) {
  for (const auto& naming : summary.naming_warnings) {
    platform::write_standard_error_line(fmt::format("Invoice {} naming warning: {}",
                                                    safe_invoice_id(naming.invoice_id), naming.warning.message()));
  }
  // Once a connection is down, every invoice after it fails the same way: each cause is told once.
  std::vector<std::string> causes;
  for (const auto& failure : summary.failures) {
    platform::write_standard_error_line(
        fmt::format("Invoice {} failed: {}", safe_invoice_id(failure.invoice_id), failure.error.message()));
    const auto* download_error = failure.error.download_error();
    const auto* vendor_error = download_error ? download_error->vendor_error() : nullptr;
    const auto cause = vendor_error ? connection_cause_line(*vendor_error) : std::nullopt;
    if (cause && std::ranges::find(causes, *cause) == causes.end()) causes.push_back(*cause);
  }
  for (const auto& cause : causes) platform::write_standard_error_line(cause);
  if (const auto& stop = summary.stop) {
    platform::write_standard_error_line(
        fmt::format("Stopped after invoice {} because download history could not be saved: {}",
                    safe_invoice_id(stop->invoice_id), stop->error.message()));
    platform::write_standard_error_line(fmt::format("Invoices not attempted: {}", summary.unattempted));
  }
}

std::string safe_invoice_id(std::string_view id) { return text::safe_display_text(id, displayed_id_characters); }

}  // namespace tavrell_downloader::ui
