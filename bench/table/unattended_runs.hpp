#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrell_downloader::bench {

// Runs of "Download new invoices" with nothing new, each a fresh start of the program with
// the login saved: the unattended one (`--download-new --quiet` on plain pipes, start to
// exit) and the interactive one on a pseudo-terminal (start to the summary line, the menu
// chosen as soon as it is drawn).
struct NothingNewRuns {
  std::vector<std::chrono::duration<double, std::milli>> unattended;
  std::vector<std::chrono::duration<double, std::milli>> interactive;
  std::size_t unattended_requests = 0;   // of the last unattended run
  std::size_t interactive_requests = 0;  // of the last interactive run
};

// Against `portal_program` serving `orders_this_year` orders of this year, the test-portal
// build `program` with a login saved in the session's keyring; `runs` of each.
NothingNewRuns measure_nothing_new_runs(const std::string& portal_program, const std::string& program,
                                        int orders_this_year, int runs, const std::filesystem::path& folder);

}  // namespace tavrell_downloader::bench
