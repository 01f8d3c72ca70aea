#pragma once

#include <string>

#include "support/temp_dir.hpp"

namespace tavrell_downloader::testing {

// Sends one of this process's output descriptors to a file while the object lives, so that
// a test can read what the code under test wrote there.
class CapturedStream {
 public:
  explicit CapturedStream(int descriptor);
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  ~CapturedStream();

  // Everything written so far.
  std::string text() const;

 private:
  TempDir folder_;
  int descriptor_;
  int saved_descriptor_;
  // Windows: the standard handle in place before the capture.
  void* saved_handle_ = nullptr;
};

}  // namespace tavrell_downloader::testing
