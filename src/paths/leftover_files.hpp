#pragma once

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "paths/app_paths.hpp"

namespace tavrell_downloader::paths {

// What a sweep for leftover temporary files did.
struct LeftoverSweep {
  std::vector<std::filesystem::path> removed;
  // Files that could not be removed, and folders that could not be read.
  std::vector<std::pair<std::filesystem::path, std::error_code>> failed;
};

// Removes the temporary files that a run killed outright (SIGKILL, a power cut, the
// out-of-memory killer) could not remove itself: regular files whose names have exactly the
// temporary form (".tmp" and six letters or digits), directly in the data folder, where the
// history is saved, and directly in each year folder below the invoice folder, where the
// invoices arrive. Nothing else is touched: no other name, no folder or link of that name,
// no year folder that is a link, nothing deeper down. Only for a run that holds the
// one-copy lock, since another copy's files in progress look just the same.
LeftoverSweep remove_leftover_temporary_files(const AppPaths& paths);

}  // namespace tavrell_downloader::paths
