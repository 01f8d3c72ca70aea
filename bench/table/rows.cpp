#include "table/rows.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

namespace tavrell_downloader::bench {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr const char* wire_setup = "product client in-process → tvx-testportal process, HTTPS on loopback";
constexpr std::size_t expected_sign_in = 3;

double seconds(std::chrono::nanoseconds time) { return std::chrono::duration<double>(time).count(); }

std::string request_breakdown(const RunRequests& requests) {
  return fmt::format("{} = {} sign-in + {} pages + {} detail + {} invoices", requests.total, requests.sign_in,
                     requests.overview_pages, requests.detail_pages, requests.invoices);
}

const BenchmarkTimes& result(const std::map<std::string, BenchmarkTimes>& times, const std::string& name) {
  const auto found = times.find(name);
  if (found == times.end()) throw std::runtime_error("no benchmark result " + name);
  return found->second;
}

double mib_per_second(std::uint64_t bytes, std::chrono::nanoseconds time) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0) / seconds(time);
}

}  // namespace

std::vector<Row> wire_rows(const WireFigures& figures, int orders_per_year) {
  const auto orders = static_cast<std::size_t>(orders_per_year);
  const auto& year = figures.fresh_year;
  const auto floor = request_spacing * static_cast<std::int64_t>(year.requests.total - 1);
  const double pacing = seconds(year.wall) / seconds(floor);
  const bool year_counts = year.requests.sign_in == expected_sign_in && year.found == orders &&
                           year.requests.detail_pages == orders &&
                           year.requests.invoices == orders && year.downloaded == orders && year.failed == 0 &&
                           year.requests.total == expected_sign_in + year.requests.overview_pages + 2 * orders;
  const auto& first = figures.first_recent;
  const auto& unchanged = figures.unchanged_recent;
  const std::size_t after_sign_in = unchanged.requests.total - unchanged.requests.sign_in;
  const std::vector<const DownloadRun*> runs = {&year, &first, &unchanged};
  const bool one_connection = std::ranges::all_of(runs, [](auto* run) { return run->requests.connections == 1; });
  return {
      {"Pacing floor (year of " + std::to_string(orders) + " orders, fresh history)",
       fmt::format("{:.3f} s / ({} − 1) × 100 ms = {:.3f}", seconds(year.wall), year.requests.total, pacing),
       "≤ 1.02", pacing <= 1.02,
       fmt::format("{}; portal saw first→last request in {:.3f} s", wire_setup, seconds(year.requests.spread))},
      {"Requests: sign-in", std::to_string(year.requests.sign_in), "= 3",
       std::ranges::all_of(runs, [](auto* run) { return run->requests.sign_in == expected_sign_in; }),
       "portal request log, each of the three runs"},
      {fmt::format("Requests: fresh year run ({})", static_cast<int>(figures.year)), request_breakdown(year.requests),
       fmt::format("3 + pages + {} + {}", orders, orders), year_counts,
       fmt::format("{} orders over two pages, {} invoices found, {} downloaded", orders, year.found, year.downloaded)},
      {"Requests: first \"new invoices\" run", request_breakdown(first.requests),
       fmt::format("3 + 1 + {} + {}", figures.orders_this_year, figures.orders_this_year),
       first.requests.total == expected_sign_in + 1 + 2 * figures.orders_this_year &&
           first.downloaded == figures.orders_this_year,
       fmt::format("this year's {} orders fit one page", figures.orders_this_year)},
      {"Requests: unchanged \"new invoices\" run",
       fmt::format("{} after sign-in, {} detail pages, {} downloads", after_sign_in, unchanged.requests.detail_pages,
                   unchanged.downloaded),
       "1 after sign-in, 0 detail", after_sign_in == 1 && unchanged.requests.detail_pages == 0,
       "the same history again: the order cache answers"},
      {"Connections per run",
       fmt::format("{} / {} / {}", year.requests.connections, first.requests.connections,
                   unchanged.requests.connections),
       "1", one_connection, "connection ids in the portal's log, the three runs"},
  };
}

std::vector<Row> large_invoice_rows(const LargeInvoiceFigures& figures) {
  const double rss_ratio = figures.program.peak_rss_mib / figures.curl.peak_rss_mib;
  const double program_rate = mib_per_second(figures.size, figures.program.time);
  const double curl_rate = mib_per_second(figures.size, figures.curl.time);
  const double rate_ratio = program_rate / curl_rate;
  const double synced_rate = mib_per_second(figures.size, figures.curl_synced);
  const std::string setup = fmt::format(
      "{} MiB PDF from tvx-testportal over HTTPS, each client its own process, best of {} turns", figures.size >> 20,
      figures.rounds);
  return {
      {"Large invoice: peak RSS",
       fmt::format("program {:.1f} MiB, curl -o {:.1f} MiB, ratio {:.2f}", figures.program.peak_rss_mib,
                   figures.curl.peak_rss_mib, rss_ratio),
       "ratio ≤ 1.5", rss_ratio <= 1.5, setup + " (wait4)"},
      {"Large invoice: throughput",
       fmt::format("program {:.0f} MiB/s ({:.1f} s CPU), curl -o {:.0f} MiB/s ({:.1f} s CPU), ratio {:.2f}",
                   program_rate, seconds(figures.program.cpu), curl_rate, seconds(figures.curl.cpu), rate_ratio),
       "ratio ≥ 0.9", rate_ratio >= 0.9, setup + "; the program's time includes fsync and rename"},
      {"Large invoice: throughput, both synced",
       fmt::format("program {:.0f} MiB/s, curl -o + sync FILE {:.0f} MiB/s, ratio {:.2f}", program_rate, synced_rate,
                   program_rate / synced_rate),
       "none (shows the cost of the fsync)", std::nullopt, "the same turns; curl's copy forced to disk like the program's"},
  };
}

std::vector<Row> page_rows(const std::map<std::string, BenchmarkTimes>& times) {
  const auto row = [&](const std::string& figure, const std::string& name) {
    const Milliseconds cpu = result(times, name).cpu;
    const double share = cpu / Milliseconds(request_spacing);
    return Row{figure, fmt::format("{:.3f} ms CPU = {:.2f} % of 100 ms", cpu.count(), 100 * share),
               "well under 2 %", share < 0.02, "portal_pages_bench (Google Benchmark), in-process"};
  };
  return {row("CPU per overview page (50 rows)", "BM_OverviewPageOf50Orders"),
          row("CPU per detail page", "BM_DetailPageWithInvoiceButtons")};
}

Row startup_row(std::vector<std::chrono::duration<double, std::milli>> samples) {
  std::ranges::sort(samples);
  return {"Start-up to first prompt",
          fmt::format("median {:.1f} ms of {} (min {:.1f}, max {:.1f})", samples[samples.size() / 2].count(),
                      samples.size(), samples.front().count(), samples.back().count()),
          "no fixed goal", std::nullopt,
          "test-portal build on a pseudo-terminal, no saved login (keyring asked)"};
}

std::vector<Row> nothing_new_rows(NothingNewRuns figures) {
  const auto median = [](std::vector<std::chrono::duration<double, std::milli>>& samples) {
    std::ranges::sort(samples);
    return fmt::format("median {:.0f} ms of {} (min {:.0f}, max {:.0f})", samples[samples.size() / 2].count(),
                       samples.size(), samples.front().count(), samples.back().count());
  };
  const bool same_requests = figures.unattended_requests == figures.interactive_requests;
  return {
      {"Nothing new, unattended (--download-new --quiet)",
       fmt::format("{}, {} requests", median(figures.unattended), figures.unattended_requests), "no fixed goal",
       std::nullopt, "test-portal build on plain pipes, login saved; process start to exit"},
      {"Nothing new, interactive (menu)",
       fmt::format("{}, {} requests", median(figures.interactive), figures.interactive_requests),
       "the same requests as unattended", same_requests,
       "the same on a pseudo-terminal; process start to the summary line, the menu entry typed at once"},
  };
}

std::vector<Row> history_rows(const std::map<std::string, BenchmarkTimes>& times) {
  const auto save = [&](int invoices) { return result(times, fmt::format("BM_SaveHistory/{}", invoices)).real; };
  const Milliseconds load = result(times, "BM_LoadHistory/10000").real;
  const double growth = save(10'000) / save(1'000);
  return {
      {"History load (10,000 invoices, 2,000 orders)", fmt::format("{:.2f} ms", load.count()), "no fixed goal",
       std::nullopt, "state_bench (Google Benchmark), in-process; the shell loads once per session"},
      {"History save (10,000 invoices, 2,000 orders)",
       fmt::format("{:.2f} ms = {:.1f} % of 100 ms", save(10'000).count(),
                   100 * (save(10'000) / Milliseconds(request_spacing))),
       "no fixed goal", std::nullopt, "state_bench; every downloaded invoice costs one save, with two fsyncs"},
      {"History save growth",
       fmt::format("1k {:.2f}, 2k {:.2f}, 5k {:.2f}, 10k {:.2f} ms; 10k/1k = {:.1f}×", save(1'000).count(),
                   save(2'000).count(), save(5'000).count(), save(10'000).count(), growth),
       "linear (10k/1k ≤ 12×)", growth <= 12.0, "state_bench, wall time (fsync included)"},
  };
}

}  // namespace tavrell_downloader::bench
