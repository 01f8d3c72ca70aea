#include "paths/leftover_files.hpp"

#include <algorithm>
#include <string_view>

#include "platform/directory_listing.hpp"
#include "platform/path_type.hpp"
#include "platform/remove_file.hpp"
#include "platform/temporary_name.hpp"

namespace tavrell_downloader::paths {
namespace {

namespace fs = std::filesystem;

// A year folder's name as the program makes it: the year's digits.
bool is_year_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_a(const fs::path& path, platform::PathType type) {
  const auto found = platform::inspect_path(path);
  return found && *found == type;
}

// The entries of `folder` whose names pass `wanted`; none when the folder is not there.
std::vector<fs::path> entries_named(const fs::path& folder, bool (*wanted)(std::string_view), LeftoverSweep& sweep) {
  std::vector<fs::path> found;
  auto entries = platform::list_directory(folder);
  if (!entries) {
    if (entries.error() != std::errc::no_such_file_or_directory) sweep.failed.emplace_back(folder, entries.error());
    return found;
  }
  // Both kinds of name are ASCII, so they make the same path on every system.
  for (const auto& entry : *entries) {
    if (wanted(entry.name)) found.push_back(folder / entry.name);
  }
  return found;
}

void remove_in(const fs::path& folder, LeftoverSweep& sweep) {
  for (const fs::path& path : entries_named(folder, platform::is_temporary_name, sweep)) {
    if (!is_a(path, platform::PathType::RegularFile)) continue;
    if (auto removed = platform::remove_file(path); removed) {
      sweep.removed.push_back(path);
    } else {
      sweep.failed.emplace_back(path, removed.error());
    }
  }
}

}  // namespace

LeftoverSweep remove_leftover_temporary_files(const AppPaths& paths) {
  LeftoverSweep sweep;
  remove_in(paths.data_dir(), sweep);
  for (const fs::path& year_folder : entries_named(paths.invoice_dir(), is_year_name, sweep)) {
    if (is_a(year_folder, platform::PathType::Directory)) remove_in(year_folder, sweep);
  }
  return sweep;
}

}  // namespace tavrell_downloader::paths
