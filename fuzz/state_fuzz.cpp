// Any bytes as a history file: the loader must answer without crashing, and whatever it
// accepts must survive a save and a second load unchanged.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "state/download_state.hpp"

namespace {

namespace fs = std::filesystem;
using tavrell_downloader::paths::AppPaths;
using tavrell_downloader::state::DownloadState;

// One private folder for the whole run, removed at exit so that replaying the corpus in the
// test suite leaves nothing behind.
struct FuzzFolder {
  fs::path root;
  AppPaths paths;

  FuzzFolder() : root(make_root()), paths(root / "data", root / "invoices") {}
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;
  ~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  static fs::path make_root() {
    std::string pattern = (fs::temp_directory_path() / "tvx-state-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern;
  }
};

const AppPaths& fuzz_paths() {
  static const FuzzFolder folder;
  return folder.paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AppPaths& paths = fuzz_paths();
  fs::create_directories(paths.data_dir());
  std::ofstream{paths.state_file(), std::ios::binary | std::ios::trunc}.write(reinterpret_cast<const char*>(data),
                                                                             static_cast<std::streamsize>(size));
  auto loaded = DownloadState::load(paths);
  if (!loaded) return 0;
  // Text that was read as valid JSON is valid UTF-8, so it can always be written back.
  if (!loaded->save(paths)) abort();
  auto reloaded = DownloadState::load(paths);
  if (!reloaded || !(*reloaded == *loaded)) abort();
  return 0;
}
