#pragma once

#include <unistd.h>

#include "support/captured_stream.hpp"

namespace tavrell_downloader::testing {

// Sends this process's error stream to a file while the object lives, so that a test can
// read what the code under test wrote there.
class CapturedStderr : public CapturedStream {
 public:
  CapturedStderr() : CapturedStream(STDERR_FILENO) {}
};

}  // namespace tavrell_downloader::testing
