#include "platform/posix/background_sync.hpp"

#include <unistd.h>

#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform::posix {

BackgroundSync::BackgroundSync(int fd) : fd_(fd), thread_([this](std::stop_token stop) { run(stop); }) {}

BackgroundSync::~BackgroundSync() {
  // Whoever drops the object without finishing it gives up on the file: a sync not yet
  // started is not worth the wait.
  std::lock_guard lock(mutex_);
  requested_ = false;
}

void BackgroundSync::request() {
  {
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  wake_.notify_one();
}

std::expected<void, std::error_code> BackgroundSync::finish() {
  thread_.request_stop();
  thread_.join();
  if (first_error_) return std::unexpected(first_error_);
  return {};
}

void BackgroundSync::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (wake_.wait(lock, stop, [this] { return requested_; })) {
    requested_ = false;
    lock.unlock();
    // Only the data matters here: the caller's final sync also writes the size and times.
    const bool synced = ::fdatasync(fd_) == 0;
    const std::error_code error = synced ? std::error_code{} : last_error();
    lock.lock();
    if (!synced && !first_error_) first_error_ = error;
  }
}

}  // namespace tavrell_downloader::platform::posix
