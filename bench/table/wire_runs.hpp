#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "table/portal_process.hpp"

namespace tavrell_downloader::bench {

// The requests of one run (sign-in, discovery, batch) as the portal logged them.
struct RunRequests {
  std::size_t total = 0;
  std::size_t sign_in = 0;  // those that arrived before the sign-in returned
  std::size_t overview_pages = 0;
  std::size_t detail_pages = 0;
  std::size_t invoices = 0;
  std::size_t connections = 0;
  // From the arrival of the first request to that of the last one.
  std::chrono::nanoseconds spread{};
};

RunRequests count_requests(std::span<const LoggedRequest> run, std::chrono::steady_clock::time_point signed_in);

// One download run as the menu runs it, in this process: a fresh signed-in client, the
// history from disk, discovery, plan and batch in NewOnly mode.
struct DownloadRun {
  std::chrono::nanoseconds wall{};  // sign-in to the end of the batch
  std::size_t found = 0;
  std::size_t downloaded = 0;
  std::size_t failed = 0;
  RunRequests requests;
};

struct WireFigures {
  std::chrono::year year;
  std::size_t orders_this_year = 0;
  DownloadRun fresh_year;       // the year's run from an empty history
  DownloadRun first_recent;     // "new invoices": this year's invoices, not yet downloaded
  DownloadRun unchanged_recent; // "new invoices" again, with nothing new
};

// Against `portal_program` started with a year of `orders_per_year` orders (one final
// invoice each) before the current one, whose orders fit one overview page.
WireFigures measure_wire(const std::string& portal_program, int orders_per_year, const std::filesystem::path& folder);

}  // namespace tavrell_downloader::bench
