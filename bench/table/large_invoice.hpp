#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tavrell_downloader::bench {

// One download of the same invoice by this program's pipeline and by `curl -o`, each in a
// process of its own against the standalone portal.
struct DownloadCost {
  std::chrono::nanoseconds time{};  // the download alone, sign-in excluded
  std::chrono::nanoseconds cpu{};   // of the whole process
  double peak_rss_mib = 0;          // of the whole process
};

struct LargeInvoiceFigures {
  std::uint64_t size = 0;
  int rounds = 0;  // turns each side took; the best one counts
  DownloadCost program;
  DownloadCost curl;
  // curl's download plus `sync FILE`, the same durability the program gives its files
  // before they get their final name.
  std::chrono::nanoseconds curl_synced{};
};

// `self` is this executable, started again as the program's side (see fetch_first_invoice).
LargeInvoiceFigures measure_large_invoice(const std::string& portal_program, const std::string& self,
                                          std::uint64_t size, const std::filesystem::path& folder);

// The program's side, in its own process: signs in, finds this year's first invoice and
// downloads it into `folder` through the whole pipeline (check, temporary file, sync, rename,
// history). Prints "url <address>" and "nanoseconds <download time>"; returns the exit status.
int fetch_first_invoice(const std::string& base_url, const std::string& ca_file, const std::filesystem::path& folder);

}  // namespace tavrell_downloader::bench
