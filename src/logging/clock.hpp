#pragma once

#include <chrono>
#include <functional>

namespace tavrell_downloader::logging {

// Where logging reads the time: line timestamps and the UTC day that names the file. Tests
// pass a clock of their own to cross midnight without waiting for it.
using Clock = std::function<std::chrono::system_clock::time_point()>;

inline Clock wall_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

}  // namespace tavrell_downloader::logging
