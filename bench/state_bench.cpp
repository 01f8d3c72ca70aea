// How long loading and saving the download history takes as it grows. Every save writes the
// whole file and forces it and its folder to stable storage, so the save figures include
// two fsync calls on the file system below the temporary folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/download_state.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono;
using tavrell_downloader::paths::AppPaths;
using tavrell_downloader::state::DiscoveredOrderInvoices;
using tavrell_downloader::state::DownloadedInvoices;
using tavrell_downloader::state::DownloadRecord;
using tavrell_downloader::state::DownloadState;
using tavrell_downloader::state::OrderInvoiceRecord;

constexpr tavrell_downloader::calendar::Date march_15{year{2024}, month{3}, day{15}};

// Orders with five invoices each: a history of 10,000 invoices caches 2,000 orders.
constexpr std::int64_t invoices_per_order = 5;

// A history of `invoices` downloaded invoices, all of them listed in the order cache.
DownloadState history_of(std::int64_t invoices) {
  DownloadedInvoices downloads;
  DiscoveredOrderInvoices cache;
  for (std::int64_t order = 0; order * invoices_per_order < invoices; ++order) {
    std::vector<std::string> ids;
    for (std::int64_t i = order * invoices_per_order; i < std::min(invoices, (order + 1) * invoices_per_order); ++i) {
      const std::string id = "R2024-" + std::to_string(100000 + i);
      downloads.emplace(id, DownloadRecord{march_15, "2024/2024-03-15_" + std::to_string(100000 + i) + "-1.pdf"});
      ids.push_back(id);
    }
    cache.emplace("nId:" + std::to_string(5000000 + order), OrderInvoiceRecord{march_15, "Versendet", std::move(ids)});
  }
  return DownloadState{std::move(downloads), std::move(cache)};
}

void BM_SaveHistory(benchmark::State& run) {
  tavrell_downloader::testing::TempDir folder;
  const AppPaths paths{folder / "data", folder / "invoices"};
  const DownloadState history = history_of(run.range(0));
  for (auto _ : run) {
    if (!history.save(paths)) run.SkipWithError("save failed");
  }
  run.SetItemsProcessed(run.iterations() * run.range(0));
}
BENCHMARK(BM_SaveHistory)->Arg(1'000)->Arg(2'000)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_LoadHistory(benchmark::State& run) {
  tavrell_downloader::testing::TempDir folder;
  const AppPaths paths{folder / "data", folder / "invoices"};
  if (!history_of(run.range(0)).save(paths)) run.SkipWithError("save failed");
  for (auto _ : run) {
    auto loaded = DownloadState::load(paths);
    if (!loaded) run.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
  run.SetItemsProcessed(run.iterations() * run.range(0));
}
BENCHMARK(BM_LoadHistory)->Arg(1'000)->Arg(2'000)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
