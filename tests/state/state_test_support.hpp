#pragma once

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paths/app_paths.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::state {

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

  // Inode and modification time: a save replaces the file, so both change with any write.
  std::pair<ino_t, long long> identity() const {
    struct stat status {};
    EXPECT_EQ(::stat(state_file().c_str(), &status), 0);
    return {status.st_ino, status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
  }

 private:
  testing::TempDir root_;
  paths::AppPaths paths_{root_ / "data", root_ / "Downloads" / "Tavrell"};
};

}  // namespace tavrell_downloader::state
