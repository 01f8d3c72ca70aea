#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tavrell_downloader::test_portal {

// Lets the portal's deliberate delays end early when the portal stops, so that a test never
// waits for a delay it no longer needs.
class StopSignal {
 public:
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  // Waits for `duration`; false when the portal stopped meanwhile.
  template <typename Rep, typename Period>
  bool wait_for(std::chrono::duration<Rep, Period> duration) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_for(lock, duration, [this] { return stopped_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace tavrell_downloader::test_portal
