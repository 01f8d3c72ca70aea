#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paths/app_paths.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::state {

// A history file's text as the program writes it on this system: the relative paths (the
// only text with slashes) use the system's separator, a JSON-escaped backslash on Windows.
inline std::string with_system_separators(std::string_view history_text) {
  std::string text{history_text};
  if constexpr (std::filesystem::path::preferred_separator != '/') {
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at + 2)) {
      text.replace(at, 1, "\\\\");
    }
  }
  return text;
}

// A data folder of its own for each test, with helpers to look at the history file as bytes.
class StateFileTest : public ::testing::Test {
 protected:
  std::filesystem::path data_dir() const { return root_ / "data"; }
  std::filesystem::path state_file() const { return paths_.state_file(); }
  const paths::AppPaths& paths() const { return paths_; }

  void write_state(std::string_view text) const {
    std::filesystem::create_directories(data_dir());
    std::ofstream{state_file(), std::ios::binary} << text;
  }

  std::string read_state() const {
    std::ifstream file{state_file(), std::ios::binary};
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::vector<std::string> data_dir_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Sets the file's modification time ten years back: any later write or replacement gives
  // it the present time, so identity() changes.
  void backdate_state_file() const {
    std::filesystem::last_write_time(state_file(), std::filesystem::file_time_type::clock::now() -
                                                       std::chrono::hours{24 * 3650});
  }
  std::filesystem::file_time_type identity() const { return std::filesystem::last_write_time(state_file()); }

 private:
  testing::TempDir root_;
  paths::AppPaths paths_{root_ / "data", root_ / "Downloads" / "Tavrell"};
};

}  // namespace tavrell_downloader::state
