#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

namespace tavrell_downloader::bench {

struct BenchmarkTimes {
  std::chrono::duration<double, std::milli> real;  // per iteration
  std::chrono::duration<double, std::milli> cpu;   // per iteration
};

// Runs one Google Benchmark program with `filter` and returns its results by benchmark name
// ("BM_SaveHistory/1000"); throws std::runtime_error when it fails.
std::map<std::string, BenchmarkTimes> run_google_benchmark(const std::filesystem::path& program, const std::string& filter,
                                                           const std::filesystem::path& folder);

}  // namespace tavrell_downloader::bench
