// bench_table: measures the figures the program is held to, side by side in one run on this
// machine, and prints them as one table. scripts/bench builds what it needs and runs it in a
// throwaway HOME with a private keyring.
//
//   bench_table BUILD_DIR [--invoice-size BYTES]
//   bench_table fetch-invoice BASE_URL CA_FILE FOLDER   (the program's side of the large invoice)
#include <fmt/format.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"
#include "table/google_benchmarks.hpp"
#include "table/large_invoice.hpp"
#include "table/rows.hpp"
#include "table/startup.hpp"
#include "table/table.hpp"
#include "table/unattended_runs.hpp"
#include "table/wire_runs.hpp"

namespace {

namespace fs = std::filesystem;
namespace bench = tavrell_downloader::bench;

constexpr int orders_per_year = 60;  // two overview pages of 50
constexpr int startup_runs = 7;
constexpr int nothing_new_runs = 5;
constexpr int orders_this_year = 12;  // one overview page: the usual "new invoices" run

struct Programs {
  std::string portal;
  std::string program;
  fs::path page_bench;
  fs::path state_bench;
  std::string self;
};

Programs programs_in(const fs::path& build) {
  return {(build / "tools" / "tvx-testportal").string(),
          (build / "src" / "tvx-invoice-downloader-testportal").string(), build / "bench" / "portal_pages_bench",
          build / "bench" / "state_bench", fs::read_symlink("/proc/self/exe").string()};
}

void announce(std::string_view step) { fmt::print(stderr, "bench: {}…\n", step); }

std::vector<bench::Row> measure_all(const Programs& programs, std::uint64_t invoice_size) {
  std::vector<bench::Row> rows;
  const auto append = [&rows](std::vector<bench::Row> more) { rows.insert(rows.end(), more.begin(), more.end()); };
  {
    announce("pacing, requests and connections against the test portal");
    const tavrell_downloader::testing::TempDir folder;
    append(bench::wire_rows(bench::measure_wire(programs.portal, orders_per_year, folder.path()), orders_per_year));
  }
  {
    announce(fmt::format("a {} MiB invoice, the program and curl -o", invoice_size >> 20));
    const tavrell_downloader::testing::TempDir folder;
    append(bench::large_invoice_rows(
        bench::measure_large_invoice(programs.portal, programs.self, invoice_size, folder.path())));
  }
  const tavrell_downloader::testing::TempDir folder;
  announce("CPU per page");
  append(bench::page_rows(bench::run_google_benchmark(programs.page_bench, "Page", folder.path())));
  announce("start-up");
  rows.push_back(bench::startup_row(bench::measure_startup(programs.program, startup_runs)));
  {
    announce("a run with nothing new, unattended and from the menu");
    const tavrell_downloader::testing::TempDir runs_folder;
    append(bench::nothing_new_rows(bench::measure_nothing_new_runs(programs.portal, programs.program,
                                                                   orders_this_year, nothing_new_runs,
                                                                   runs_folder.path())));
  }
  announce("history load and save");
  append(bench::history_rows(bench::run_google_benchmark(programs.state_bench, "History", folder.path())));
  return rows;
}

int run(std::span<char* const> arguments) {
  if (arguments.size() == 4 && std::string_view(arguments[0]) == "fetch-invoice") {
    return bench::fetch_first_invoice(arguments[1], arguments[2], arguments[3]);
  }
  std::uint64_t invoice_size = std::uint64_t{1} << 30;
  if (arguments.size() == 3 && std::string_view(arguments[1]) == "--invoice-size") {
    invoice_size = std::stoull(arguments[2]);
  } else if (arguments.size() != 1) {
    fmt::print(stderr, "Usage: bench_table BUILD_DIR [--invoice-size BYTES]\n");
    return 2;
  }
  fmt::print("{}", bench::format_table(measure_all(programs_in(arguments[0]), invoice_size)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
  } catch (const std::exception& error) {
    fmt::print(stderr, "bench_table: {}\n", error.what());
    return 1;
  }
}
