#pragma once

#include <chrono>
#include <mutex>
#include <optional>

namespace tavrell_downloader::vendor {

// Spaces the starts of requests at least one interval apart. Spacing is measured from
// scheduled start to scheduled start, so a slow exchange does not delay the next request,
// and callers that reserve concurrently are queued one interval apart in lock order.
class RequestPacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RequestPacer(Clock::duration interval) : interval_(interval) {}

  // Reserves the next start for a request that is ready at `now` and returns it; the first
  // request starts at once. The lock is held only while the slot is taken.
  Clock::time_point reserve(Clock::time_point now);

  Clock::duration interval() const { return interval_; }

 private:
  const Clock::duration interval_;
  std::mutex mutex_;
  std::optional<Clock::time_point> last_start_;
};

}  // namespace tavrell_downloader::vendor
