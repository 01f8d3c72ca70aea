#include "table/large_invoice.hpp"

#include <fmt/format.h>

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

  const auto program_output = folder / "program.txt";
  const auto program = run_measured(
      {self, "fetch-invoice", portal.base_url(), portal.ca_file(), (folder / "program").string()}, program_output);
  expect_success(program, "the program's download", program_output);
  figures.program = {std::chrono::nanoseconds(std::stoll(output_value(program_output, "nanoseconds"))),
                     program.peak_rss_mib};
  std::filesystem::remove_all(folder / "program");  // room on the disk for curl's copy

  const auto curl_output = folder / "curl.txt";
  sign_in_with_curl(portal, folder / "cookies.txt", curl_output);
  const auto curl = run_measured({"curl", "-s", "-f", "--cacert", portal.ca_file(), "-b",
                                  (folder / "cookies.txt").string(), "-o", (folder / "curl.pdf").string(),
                                  output_value(program_output, "url")},
                                 curl_output);
  expect_success(curl, "curl -o", curl_output);
  figures.curl = {curl.wall, curl.peak_rss_mib};
  std::filesystem::remove(folder / "curl.pdf");
  return figures;
}

}  // namespace tavrell_downloader::bench
