#include "table/wire_runs.hpp"

#include <set>
#include <stdexcept>

#include "batch/download_plan.hpp"
#include "batch/run_download_plan.hpp"
#include "calendar/date.hpp"
#include "discovery/discover.hpp"
#include "state/download_state.hpp"
#include "table/product_client.hpp"
#include "vendor/invoices/date_ranges.hpp"

namespace tavrell_downloader::bench {
namespace {

constexpr std::string_view overview_path = "/konto_tracking.htm";
constexpr std::string_view detail_path = "/konto_tracking_detail.htm";
constexpr std::string_view invoice_path = "/auftrag_rechnung.htm";

bool has_path(const LoggedRequest& request, std::string_view path) {
  return request.target.starts_with(path) &&
         (request.target.size() == path.size() || request.target[path.size()] == '?');
}

DownloadRun download_run(const PortalProcess& portal, const paths::AppPaths& paths,
                         const vendor::orders::DateRange& range) {
  const std::size_t logged_before = portal.requests().size();
  DownloadRun run;
  const auto start = std::chrono::steady_clock::now();
  auto signed_in = start;
  {
    const auto client = signed_in_product_client(portal.base_url(), portal.ca_file());
    signed_in = std::chrono::steady_clock::now();
    auto history = state::DownloadState::load(paths);
    if (!history) throw std::runtime_error(std::string("history: ") + std::string(history.error().message()));
    auto report = discovery::discover(client, paths, *history, range, state::DownloadMode::NewOnly, [](auto) {});
    if (!report) throw std::runtime_error("discovery failed");
    run.found = report->invoices.size();
    auto plan = batch::DownloadPlan::create(report->invoices, *history, state::DownloadMode::NewOnly);
    const auto summary = batch::run_download_plan(client, paths, *history, std::move(plan), [](std::size_t) {});
    run.downloaded = summary.downloaded;
    run.failed = summary.failures.size();
  }
  run.wall = std::chrono::steady_clock::now() - start;
  const auto logged = portal.requests();
  run.requests = count_requests(std::span(logged).subspan(logged_before), signed_in);
  return run;
}

}  // namespace

RunRequests count_requests(std::span<const LoggedRequest> run, std::chrono::steady_clock::time_point signed_in) {
  RunRequests counts;
  counts.total = run.size();
  std::set<std::size_t> connections;
  for (const auto& request : run) {
    connections.insert(request.connection_id);
    if (request.arrival < signed_in) {
      ++counts.sign_in;
      continue;
    }
    counts.overview_pages += has_path(request, overview_path) ? 1 : 0;
    counts.detail_pages += has_path(request, detail_path) ? 1 : 0;
    counts.invoices += has_path(request, invoice_path) ? 1 : 0;
  }
  counts.connections = connections.size();
  if (!run.empty()) counts.spread = run.back().arrival - run.front().arrival;
  return counts;
}

WireFigures measure_wire(const std::string& portal_program, int orders_per_year, const std::filesystem::path& folder) {
  WireFigures figures;
  // Few enough orders this year for one overview page: the usual case of "new invoices".
  figures.orders_this_year = 12;
  const PortalProcess portal(portal_program,
                             {"--uniform", "--orders-per-year", std::to_string(orders_per_year), "--orders-this-year",
                              std::to_string(figures.orders_this_year)},
                             folder);
  const paths::AppPaths paths{folder / "data", folder / "invoices"};
  const calendar::Date today = calendar::today_local();
  // The year before this one is outside the recent range from April on; from January to
  // March the recent range reaches into it, and the "new invoices" runs list it too.
  figures.year = today.year() - std::chrono::years(1);
  const auto year_range = vendor::invoices::year_date_range(static_cast<std::int32_t>(figures.year));
  const auto recent_range = vendor::invoices::recent_date_range(today);
  if (!year_range || !recent_range) throw std::runtime_error("no date range");
  figures.fresh_year = download_run(portal, paths, *year_range);
  figures.first_recent = download_run(portal, paths, *recent_range);
  figures.unchanged_recent = download_run(portal, paths, *recent_range);
  return figures;
}

}  // namespace tavrell_downloader::bench
