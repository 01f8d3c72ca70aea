// How long it takes to tell that a downloaded invoice is the file already under its name,
// and what memory that costs, at three sizes 16 times apart. Both files are read side by side
// in small pieces, so peak_rss_MiB (the process's high-water mark, getrusage) must stay flat
// while the size grows. The files are fresh, so they come from the page cache: the figures
// are the comparison's own cost, not the disk's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/same_contents.hpp"
#include "platform/temporary_file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace td = tavrell_downloader;

double peak_rss_mib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

void BM_SameContents(benchmark::State& run) {
  const auto size = static_cast<std::uint64_t>(run.range(0));
  const td::testing::TempDir folder;
  auto file = td::platform::TemporaryFile::create_in(folder.path());
  if (!file) {
    run.SkipWithError("no temporary file");
    return;
  }
  std::ofstream other{folder / "2024-05-02_100-1.pdf", std::ios::binary};
  const std::string piece(1 << 20, 'x');
  for (std::uint64_t written = 0; written < size; written += piece.size()) {
    if (!file->write_all(piece)) run.SkipWithError("write failed");
    other << piece;
  }
  other.close();
  for (auto _ : run) {
    const auto same = td::platform::have_same_contents(*file, folder / "2024-05-02_100-1.pdf");
    if (!same || !*same) run.SkipWithError("the files were not found the same");
  }
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
  run.counters["peak_rss_MiB"] = peak_rss_mib();
}
BENCHMARK(BM_SameContents)->Arg(1 << 20)->Arg(16 << 20)->Arg(256 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
