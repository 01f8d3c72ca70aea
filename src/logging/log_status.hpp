#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

#include "logging/health_writer.hpp"

namespace tavrell_downloader::logging {

// Where the log is and whether it still works. Copies share the flag and the writer.
struct LogStatus {
  // Absent when logging could not be set up.
  std::optional<std::filesystem::path> directory;
  // Set once anything about the log has failed; never cleared.
  std::shared_ptr<std::atomic<bool>> failed;
  // Absent when logging could not be set up.
  std::shared_ptr<SharedWriter> writer;

  // The status of a run without a log: no folder, no writer, failed.
  static LogStatus unavailable();

  // Flushes the log, then returns the folder unless logging has failed, so that nobody
  // sends the user to a log that is missing lines.
  std::optional<std::filesystem::path> available_directory() const;
};

// A process-wide slot that can be filled once and is read from any thread (including by
// the crash handler). What it holds lives until the process ends.
class LogStatusSlot {
 public:
  // False when the slot was already filled; the first status stays.
  bool set(LogStatus status);
  const LogStatus* get() const { return status_.load(std::memory_order_acquire); }

 private:
  std::atomic<const LogStatus*> status_{nullptr};
};

// The status of the first successful logging set-up of the process.
extern LogStatusSlot LOG_STATUS;  // NOLINT(readability-identifier-naming)

// The log folder while logging works, for hints that send the user to the log.
std::optional<std::filesystem::path> available_log_directory();

}  // namespace tavrell_downloader::logging
