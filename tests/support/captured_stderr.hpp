#pragma once

#include <string>

#include "support/temp_dir.hpp"

namespace tavrell_downloader::testing {

// Sends this process's error stream to a file while the object lives, so that a test can
// read what the code under test wrote there.
class CapturedStderr {
 public:
  CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;
  ~CapturedStderr();

  // Everything written so far.
  std::string text() const;

 private:
  TempDir folder_;
  int saved_descriptor_;
};

}  // namespace tavrell_downloader::testing
