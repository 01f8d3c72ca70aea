#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "table/google_benchmarks.hpp"
#include "table/large_invoice.hpp"
#include "table/table.hpp"
#include "table/unattended_runs.hpp"
#include "table/wire_runs.hpp"

// The measured figures beside the goals they are held against.
namespace tavrell_downloader::bench {

// The product's spacing of requests, the unit most figures are compared with.
inline constexpr std::chrono::milliseconds request_spacing{100};

std::vector<Row> wire_rows(const WireFigures& figures, int orders_per_year);
std::vector<Row> large_invoice_rows(const LargeInvoiceFigures& figures);
std::vector<Row> page_rows(const std::map<std::string, BenchmarkTimes>& times);
Row startup_row(std::vector<std::chrono::duration<double, std::milli>> samples);
std::vector<Row> nothing_new_rows(NothingNewRuns figures);
std::vector<Row> history_rows(const std::map<std::string, BenchmarkTimes>& times);

}  // namespace tavrell_downloader::bench
