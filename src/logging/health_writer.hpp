#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "logging/clock.hpp"
#include "logging/logging_error.hpp"
#include "platform/append_file.hpp"

namespace tavrell_downloader::logging {

// The open day file, watching its own health. Every write first moves to the file of the
// current UTC day (pruning old day files before it opens the new one) and checks that the
// file it writes to still exists, so that a file deleted under the program is noticed
// instead of written into the void. Any failure sets the shared `failed` flag and prints
// one warning for the whole run.
class HealthWriter {
 public:
  HealthWriter(std::filesystem::path directory, std::string current_date, platform::AppendFile file,
               std::shared_ptr<std::atomic<bool>> failed, Clock clock);

  std::expected<void, LoggingError> write(std::string_view text);
  // Appends to the file already open, without the day switch and the health check, so that
  // it needs no memory: for a signal handler. False when the write failed.
  bool append_as_is(std::string_view text) noexcept;

 private:
  std::expected<void, LoggingError> switch_to_today();
  std::expected<void, LoggingError> verify_current_file();
  LoggingError mark_failed(LoggingError error);

  std::filesystem::path directory_;
  std::string current_date_;
  platform::AppendFile file_;
  std::shared_ptr<std::atomic<bool>> failed_;
  Clock clock_;
  bool warned_ = false;
};

// The HealthWriter behind one mutex, shared by the event formatter, every LogStatus copy
// and the crash handler. A holder that left by an exception poisons it: its writer may be
// half-way through a change, so nothing is written through it any more.
class SharedWriter {
 public:
  explicit SharedWriter(HealthWriter writer) : writer_(std::move(writer)) {}

  // Waits for the lock.
  std::expected<void, LoggingError> write(std::string_view text);
  // Every line reaches the operating system when it is written, so there is no buffer to
  // hand over; what remains is to find out whether the writer can still be used.
  std::expected<void, LoggingError> flush();

  // For the crash handler: writes only when the lock is free at this moment (also when the
  // failing thread itself holds it) and not poisoned; otherwise nothing. Never waits.
  std::optional<std::expected<void, LoggingError>> try_write(std::string_view text) noexcept;
  // For a signal handler that ends the process: tries the lock like try_write, then
  // appends with HealthWriter::append_as_is. False when nothing was written.
  bool try_append_as_is(std::string_view text) noexcept;

 private:
  class Hold;
  // Takes the lock when it is free and not held by this thread; never waits.
  bool try_take() noexcept;

  std::mutex mutex_;
  // Who holds the mutex, so that a thread failing inside a write does not try to take the
  // lock it already holds.
  std::atomic<std::thread::id> owner_;
  bool poisoned_ = false;
  HealthWriter writer_;
};

}  // namespace tavrell_downloader::logging
