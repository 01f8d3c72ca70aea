#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrell_downloader::bench {

// How a program run ended and what it cost, as the kernel accounted it.
struct MeasuredExit {
  int exit_code = -1;  // -1 when a signal ended it
  std::chrono::nanoseconds wall{};
  std::chrono::nanoseconds cpu{};  // user and system time of the child
  double peak_rss_mib = 0;         // the child's high-water mark of resident memory
};

// Runs `argv` (argv[0] found on PATH) to its end with this process's environment, both
// output streams going to `output`; throws std::runtime_error when it cannot be started.
MeasuredExit run_measured(const std::vector<std::string>& argv, const std::filesystem::path& output);

}  // namespace tavrell_downloader::bench
