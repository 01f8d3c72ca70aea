// What one log event costs: dropped by the target filter, formatted only, and written to a
// day file (with the per-write day check and file check).
#include <benchmark/benchmark.h>

#include <chrono>

#include "calendar/date.hpp"
#include "logging/day_file.hpp"
#include "logging/event.hpp"
#include "logging/health_writer.hpp"
#include "logging/line_format.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::logging {
namespace {

void FilteredOutEvent(benchmark::State& state) {
  for (auto _ : state) {
    info("other::module", "invoice download started", {{"invoice_id", text("R2024-17")}, {"invoice_index", 3}});
  }
}
BENCHMARK(FilteredOutEvent);

void FormatLine(benchmark::State& state) {
  const calendar::Date date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{1}};
  const Field fields[] = {{"invoice_id", text("R2024-17")}, {"invoice_index", 3}, {"order_date", display(date)}};
  const Event event{Level::Info, "tavrell_downloader::batch", "invoice download started", fields};
  const auto now = std::chrono::system_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(format_line(event, now));
}
BENCHMARK(FormatLine);

void WriteLineToDayFile(benchmark::State& state) {
  const testing::TempDir folder;
  const auto clock = wall_clock();
  const std::string today = calendar::format_iso_date(calendar::utc_date(clock()));
  auto file = build_log_appender(folder.path(), today);
  if (!file) {
    state.SkipWithError("could not open the day file");
    return;
  }
  SharedWriter writer{HealthWriter{folder.path(), today, std::move(*file),
                                   std::make_shared<std::atomic<bool>>(false), clock}};
  const std::string line =
      "2024-03-15T10:20:30.123456Z  INFO tavrell_downloader::batch: invoice download started "
      "invoice_id=\"R2024-17\" invoice_index=3 order_date=2024-03-01\n";
  for (auto _ : state) benchmark::DoNotOptimize(writer.write(line));
}
BENCHMARK(WriteLineToDayFile);

}  // namespace
}  // namespace tavrell_downloader::logging
