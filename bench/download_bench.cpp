// What one invoice download costs through the whole pipeline (request, signature check,
// streaming into a temporary file, fsync, rename, folder sync, history save), beside
// `curl -o` of the same address in the same run; and how many requests a "new invoices" run
// makes when nothing changed.
//
// peak_rss_MiB is the process's high-water mark (getrusage) after the benchmark, so it only
// ever grows: if the 1 GiB run leaves it where the 1 MiB run left it, memory does not grow
// with the invoice size. The test portal runs in this process and streams its PDFs, so its
// share is in the figure too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "batch/run_download_plan.hpp"
#include "discovery/discover.hpp"
#include "downloads/recorded_download.hpp"
#include "portal/portal_client_for_tests.hpp"
#include "portal/test_portal.hpp"
#include "support/temp_dir.hpp"
#include "vendor/invoices/date_ranges.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/vendor_client.hpp"

namespace {

namespace fs = std::filesystem;
namespace td = tavrell_downloader;
using namespace std::chrono_literals;
using td::state::DownloadMode;

constexpr const char* customer = "4711";
constexpr const char* password = "geheim";
constexpr td::calendar::Date order_date{std::chrono::year{2024}, std::chrono::May, std::chrono::day{2}};

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// One order per size, each with one invoice "RE<size>" of exactly that many bytes.
td::test_portal::Model sized_invoices() {
  td::test_portal::Model model;
  td::test_portal::Account account{customer, "kunde@example.com", password, {}};
  td::test_portal::Order order{"20241", "A-1", order_date, std::nullopt, "Versendet", "1", {}};
  for (const std::uint64_t size : {1ULL << 20, 64ULL << 20, 1ULL << 30}) {
    order.invoices.push_back({"RE" + std::to_string(size), "100-" + std::to_string(size >> 20),
                              td::test_portal::InvoiceKind::Final, size});
  }
  account.orders.push_back(std::move(order));
  model.accounts.push_back(std::move(account));
  return model;
}

td::test_portal::TestPortal& portal() {
  static td::test_portal::TestPortal instance(sized_invoices());
  return instance;
}

td::vendor::VendorClient signed_in_client() {
  auto client = td::vendor::VendorClient::with_test_settings(
                    td::web::url::Url::parse(portal().base_url()).value(),
                    {.extra_ca_file = std::nullopt, .total_timeout = 600s, .connect_timeout = 10s,
                     .request_interval = 100ms})
                    .value();
  if (!client.login({customer, password})) throw std::runtime_error("sign-in failed");
  return client;
}

void BM_PipelineDownload(benchmark::State& run) {
  const auto size = static_cast<std::uint64_t>(run.range(0));
  const auto client = signed_in_client();
  const td::testing::TempDir folder;
  const td::paths::AppPaths paths{folder / "data", folder / "invoices"};
  td::state::DownloadState history;
  const auto invoice =
      td::vendor::invoices::invoice_from_id(client.base_url(), "RE" + std::to_string(size), order_date).value();
  for (auto _ : run) {
    // Re-download mode, so that every round replaces the file of the round before.
    const auto outcome = td::downloads::download_recorded_invoice(client, paths, history, invoice,
                                                                  DownloadMode::Redownload);
    if (!outcome) run.SkipWithError(outcome.error().message().c_str());
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
  run.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_PipelineDownload)->Arg(1 << 20)->Arg(64 << 20)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same address fetched by the curl program with the session cookie of a signed-in
// browser; no fsync, no checks.
void BM_CurlDownload(benchmark::State& run) {
  const auto size = static_cast<std::uint64_t>(run.range(0));
  td::test_portal::testing::PortalClient browser(portal());
  browser.sign_in(customer, password);
  const td::testing::TempDir folder;
  const std::string command =
      fmt::format("curl -s -f -o '{}' -H 'Cookie: PHPSESSID={}' '{}auftrag_rechnung.htm?j=RE{}'",
                  (folder / "invoice.pdf").string(), browser.session(), portal().base_url(), size);
  for (auto _ : run) {
    if (std::system(command.c_str()) != 0) run.SkipWithError("curl failed");
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
}
BENCHMARK(BM_CurlDownload)->Arg(1 << 20)->Arg(64 << 20)->Arg(1 << 30)->Unit(benchmark::kMillisecond)->UseRealTime();

// A year of `orders` orders, one invoice each, downloaded once; then the measured run of
// "new invoices", which finds nothing new. Its requests are counted at the portal.
void BM_UnchangedNewInvoicesRun(benchmark::State& run) {
  const auto orders = static_cast<unsigned>(run.range(0));
  td::test_portal::Model model;
  td::test_portal::Account account{customer, "kunde@example.com", password, {}};
  for (unsigned n = 1; n <= orders; ++n) {
    account.orders.push_back({fmt::format("2024{:04}", n), "A", {std::chrono::year{2024}, std::chrono::month{1 + n % 12},
                                                                  std::chrono::day{1 + n % 28}},
                              std::nullopt, "Versendet", std::to_string(n),
                              {{"RE" + std::to_string(n), fmt::format("{}-1", n), td::test_portal::InvoiceKind::Final}}});
  }
  model.accounts.push_back(std::move(account));
  td::test_portal::TestPortal year_portal(std::move(model));
  auto client = td::vendor::VendorClient::with_test_settings(
                    td::web::url::Url::parse(year_portal.base_url()).value(),
                    td::vendor::ClientSettings::product())
                    .value();
  if (!client.login({customer, password})) run.SkipWithError("sign-in failed");
  const td::testing::TempDir folder;
  const td::paths::AppPaths paths{folder / "data", folder / "invoices"};
  td::state::DownloadState history;
  const auto range = td::vendor::invoices::year_date_range(2024).value();
  const auto new_invoices = [&] {
    auto report = td::discovery::discover(client, paths, history, range, DownloadMode::NewOnly, [](auto) {});
    if (!report) return std::size_t{0};
    auto plan = td::batch::DownloadPlan::create(report->invoices, history, DownloadMode::NewOnly);
    return td::batch::run_download_plan(client, paths, history, std::move(plan), [](std::size_t) {}).downloaded;
  };
  const std::size_t first = new_invoices();
  std::size_t requests = 0;
  for (auto _ : run) {
    year_portal.clear_log();
    if (new_invoices() != 0) run.SkipWithError("the unchanged run downloaded something");
    requests = year_portal.requests().size();
  }
  run.counters["first_run_downloads"] = static_cast<double>(first);
  run.counters["requests"] = static_cast<double>(requests);
}
BENCHMARK(BM_UnchangedNewInvoicesRun)->Arg(50)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
