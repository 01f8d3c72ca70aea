#include "vendor/request_pacer.hpp"

#include <algorithm>

namespace tavrell_downloader::vendor {

RequestPacer::Clock::time_point RequestPacer::reserve(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto start = last_start_ ? std::max(now, *last_start_ + interval_) : now;
  last_start_ = start;
  return start;
}

}  // namespace tavrell_downloader::vendor
