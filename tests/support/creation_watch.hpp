#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

namespace tavrell_downloader::testing {

// Counts the names created in a folder while it lives, temporary ones included, so that a
// test can tell "never created" from "created and deleted again".
class CreationWatch {
 public:
  // Throws std::runtime_error when the folder cannot be watched.
  explicit CreationWatch(const std::filesystem::path& folder);
  ~CreationWatch();
  CreationWatch(const CreationWatch&) = delete;
  CreationWatch& operator=(const CreationWatch&) = delete;

  // Names created since the watch began.
  std::size_t created();

 private:
  struct System;
  std::unique_ptr<System> system_;
};

}  // namespace tavrell_downloader::testing
