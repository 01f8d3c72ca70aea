#pragma once

#include <filesystem>

namespace tavrell_downloader::testing {

// A fresh, empty folder below the system's temporary folder, removed with everything in it
// when the object goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavrell_downloader::testing
