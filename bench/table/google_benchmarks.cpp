#include "table/google_benchmarks.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>

#include "table/measured_process.hpp"

namespace tavrell_downloader::bench {
namespace {

double milliseconds_per_unit(const std::string& unit) {
  if (unit == "ns") return 1e-6;
  if (unit == "us") return 1e-3;
  if (unit == "ms") return 1.0;
  if (unit == "s") return 1e3;
  throw std::runtime_error("unknown time unit " + unit);
}

}  // namespace

std::map<std::string, BenchmarkTimes> run_google_benchmark(const std::filesystem::path& program, const std::string& filter,
                                                           const std::filesystem::path& folder) {
  const auto name = program.filename().string();
  const auto results = folder / (name + ".json");
  const auto output = folder / (name + ".txt");
  const auto exit = run_measured({program.string(), "--benchmark_filter=" + filter, "--benchmark_out=" + results.string(),
                                  "--benchmark_out_format=json"},
                                 output);
  if (exit.exit_code != 0) throw std::runtime_error(fmt::format("{} failed, see {}", name, output.string()));
  std::ifstream file(results);
  const auto json = nlohmann::json::parse(file, nullptr, false);
  if (json.is_discarded() || !json.contains("benchmarks")) throw std::runtime_error("unreadable " + results.string());
  std::map<std::string, BenchmarkTimes> times;
  for (const auto& benchmark : json["benchmarks"]) {
    if (benchmark.contains("error_occurred") && benchmark["error_occurred"].get<bool>()) {
      throw std::runtime_error(fmt::format("{}: {}", benchmark["name"].get<std::string>(),
                                           benchmark.value("error_message", std::string("failed"))));
    }
    const double scale = milliseconds_per_unit(benchmark["time_unit"].get<std::string>());
    times[benchmark["name"].get<std::string>()] = {
        std::chrono::duration<double, std::milli>(benchmark["real_time"].get<double>() * scale),
        std::chrono::duration<double, std::milli>(benchmark["cpu_time"].get<double>() * scale)};
  }
  return times;
}

}  // namespace tavrell_downloader::bench
