#pragma once

#include <condition_variable>
#include <expected>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

namespace tavrell_downloader::platform::posix {

// Forces a file's data to stable storage on a thread of its own whenever asked, while the
// caller goes on writing. A large download is then mostly on the disk by the time it ends,
// and the sync that must come before publishing has only the last stretch left to wait
// for: on a disk with a write cache, that wait is otherwise as long as the whole write.
// The file descriptor must stay open until finish() has returned or the object is gone.
class BackgroundSync {
 public:
  explicit BackgroundSync(int fd);
  ~BackgroundSync();  // drops a sync not yet started and waits for the one under way
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Asks for a sync of everything written so far. Asked again while one is under way, the
  // next one starts when it ends; requests never pile up.
  void request();

  // Waits for the syncs asked for and ends the thread; call it once. Reports the first
  // failure of any sync: the system reports a write-back error to one sync only, so the
  // caller's own final sync would not see it again.
  [[nodiscard]] std::expected<void, std::error_code> finish();

 private:
  void run(std::stop_token stop);

  int fd_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  bool requested_ = false;
  std::error_code first_error_;
  std::jthread thread_;  // declared last: it starts after, and stops before, what it uses
};

}  // namespace tavrell_downloader::platform::posix
