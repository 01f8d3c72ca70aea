#include "table/large_invoice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "calendar/date.hpp"
#include "discovery/discover.hpp"
#include "downloads/recorded_download.hpp"
#include "portal/sample_model.hpp"
#include "state/download_state.hpp"
#include "table/measured_process.hpp"
#include "table/portal_process.hpp"
#include "table/product_client.hpp"
#include "vendor/invoices/date_ranges.hpp"

namespace tavrell_downloader::bench {
namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;

// The value after "<name> " on a line of a finished program's output.
std::string output_value(const std::filesystem::path& output, std::string_view name) {
  std::ifstream file(output);
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ' ') {
      return line.substr(name.size() + 1);
    }
  }
  throw std::runtime_error(fmt::format("no \"{}\" in the output in {}", name, output.string()));
}

void expect_success(const MeasuredExit& exit, std::string_view what, const std::filesystem::path& output) {
  if (exit.exit_code != 0) {
    throw std::runtime_error(fmt::format("{} failed (status {}), see {}", what, exit.exit_code, output.string()));
  }
}

// The sign-in of a browser, by curl with a cookie jar: the start page, then the form.
void sign_in_with_curl(const PortalProcess& portal, const std::filesystem::path& jar,
                       const std::filesystem::path& output) {
  const std::vector<std::string> common = {"curl", "-s", "-f", "--cacert", portal.ca_file(),
                                           "-c", jar.string(), "-b", jar.string(), "-o", "/dev/null"};
  auto start_page = common;
  start_page.push_back(portal.base_url());
  expect_success(run_measured(start_page, output), "curl's start page", output);
  auto form = common;
  form.insert(form.end(), {"--data-urlencode", fmt::format("kundennr={}", test_portal::sample_customer_number),
                           "--data-urlencode", fmt::format("kundenpasswort={}", test_portal::sample_password),
                           "-d", "DoLogin=1", "-d", "CurrentUrl=/", "-d", "kundenholensubmit=",
                           portal.base_url()});
  expect_success(run_measured(form, output), "curl's sign-in", output);
}

struct ProgramDownload {
  DownloadCost cost;
  std::string url;
};

ProgramDownload program_download(const PortalProcess& portal, const std::string& self,
                                 const std::filesystem::path& folder) {
  const auto output = folder / "program.txt";
  const auto target = folder / "program";
  const auto exit = run_measured({self, "fetch-invoice", portal.base_url(), portal.ca_file(), target.string()}, output);
  expect_success(exit, "the program's download", output);
  std::filesystem::remove_all(target);  // room on the disk for the next copy
  return {{std::chrono::nanoseconds(std::stoll(output_value(output, "nanoseconds"))), exit.cpu, exit.peak_rss_mib},
          output_value(output, "url")};
}

struct CurlDownload {
  DownloadCost cost;
  std::chrono::nanoseconds synced{};  // the download and the sync of its file
};

CurlDownload curl_download(const PortalProcess& portal, const std::string& url, std::uint64_t size,
                           const std::filesystem::path& folder) {
  const auto output = folder / "curl.txt";
  const auto target = folder / "curl.pdf";
  const auto exit = run_measured({"curl", "-s", "-f", "--cacert", portal.ca_file(), "-b",
                                  (folder / "cookies.txt").string(), "-o", target.string(), url},
                                 output);
  expect_success(exit, "curl -o", output);
  const auto sync = run_measured({"sync", target.string()}, output);
  expect_success(sync, "sync of curl's copy", output);
  const auto received = std::filesystem::file_size(target);
  std::filesystem::remove(target);
  if (received != size) throw std::runtime_error("curl's copy is incomplete");
  return {{exit.wall, exit.cpu, exit.peak_rss_mib}, exit.wall + sync.wall};
}

// The faster round, and the higher memory mark of the two.
DownloadCost better_of(const DownloadCost& a, const DownloadCost& b) {
  const DownloadCost& faster = a.time <= b.time ? a : b;
  return {faster.time, faster.cpu, std::max(a.peak_rss_mib, b.peak_rss_mib)};
}

}  // namespace

int fetch_first_invoice(const std::string& base_url, const std::string& ca_file, const std::filesystem::path& folder) {
  const auto client = signed_in_product_client(base_url, ca_file);
  const paths::AppPaths paths{folder / "data", folder / "invoices"};
  state::DownloadState history;
  const auto range = vendor::invoices::recent_date_range(calendar::today_local());
  if (!range) throw std::runtime_error("no date range");
  auto report = discovery::discover(client, paths, history, *range, state::DownloadMode::NewOnly, [](auto) {});
  if (!report || report->invoices.empty()) throw std::runtime_error("no invoice found");
  const auto& invoice = report->invoices.front();
  // Past the request spacing, so that the time is the download's own.
  std::this_thread::sleep_for(150ms);
  const auto start = std::chrono::steady_clock::now();
  auto outcome = downloads::download_recorded_invoice(client, paths, history, invoice, state::DownloadMode::NewOnly);
  const auto time = std::chrono::steady_clock::now() - start;
  if (!outcome) throw std::runtime_error("download failed: " + outcome.error().message());
  fmt::print("url {}\nnanoseconds {}\n", invoice.url.href(), std::chrono::nanoseconds(time).count());
  return 0;
}

LargeInvoiceFigures measure_large_invoice(const std::string& portal_program, const std::string& self,
                                          std::uint64_t size, const std::filesystem::path& folder) {
  const PortalProcess portal(portal_program,
                             {"--uniform", "--orders-per-year", "1", "--invoice-size", std::to_string(size)}, folder);
  LargeInvoiceFigures figures;
  figures.size = size;
  figures.rounds = rounds;
  sign_in_with_curl(portal, folder / "cookies.txt", folder / "curl.txt");
  // Taking turns, so that a burst of load on the machine hits both sides alike; the best
  // round of each side counts.
  for (int round = 0; round < rounds; ++round) {
    const auto [program, url] = program_download(portal, self, folder);
    const auto curl = curl_download(portal, url, size, folder);
    figures.program = round == 0 ? program : better_of(figures.program, program);
    figures.curl = round == 0 ? curl.cost : better_of(figures.curl, curl.cost);
    figures.curl_synced = round == 0 ? curl.synced : std::min(figures.curl_synced, curl.synced);
  }
  return figures;
}

}  // namespace tavrell_downloader::bench
