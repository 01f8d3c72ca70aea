#pragma once

#include <string_view>

namespace tavrell_downloader::state {

// How a download command treats invoices that the history already knows.
enum class DownloadMode {
  // Skip invoices already in the history, answer orders from the cache where allowed, and
  // never replace an existing file.
  NewOnly,
  // Fetch every invoice of the range again, read every detail page, and replace an existing
  // regular file only once the new one has been downloaded and checked.
  Redownload,
};

// The name written to the log.
constexpr std::string_view download_mode_name(DownloadMode mode) {
  return mode == DownloadMode::NewOnly ? "NewOnly" : "Redownload";
}

}  // namespace tavrell_downloader::state
