#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "logging/clock.hpp"
#include "logging/log_status.hpp"
#include "logging/logging_error.hpp"

namespace tavrell_downloader::vendor {
class VendorError;
}

namespace tavrell_downloader::logging {

// The handle of the program's logging, created first at start-up and released last.
// Releasing it flushes the log.
class LoggingGuard {
 public:
  explicit LoggingGuard(LogStatus status) : status_(std::move(status)) {}
  LoggingGuard(LoggingGuard&&) = default;
  LoggingGuard& operator=(LoggingGuard&&) = delete;
  LoggingGuard(const LoggingGuard&) = delete;
  LoggingGuard& operator=(const LoggingGuard&) = delete;
  ~LoggingGuard();

  // The log folder, or nothing when logging is unavailable or has failed.
  std::optional<std::filesystem::path> log_directory() const;

  // Logs "operation failed" for `operation`; the error itself never reaches the log.
  void record_failure(std::string_view operation) const;

  // Logs "vendor operation failed" for `operation` with the portal error's kind and HTTP
  // status; the message, which may quote the portal, never reaches the log.
  void record_vendor_failure(std::string_view operation, const vendor::VendorError& error) const;

  // Replaces the platform's crash report by the program's own: a record with the failure's
  // location and stack trace in the log, and two lines on the error stream.
  void install_panic_hook() const;

  const LogStatus& status() const { return status_; }

 private:
  LogStatus status_;
};

// Sets up logging in the "logs" folder of the application data folder. Never fails: when
// logging cannot be set up it says so on the error stream and the program goes on without.
LoggingGuard init();

// Sets up logging in `directory`. Never fails: when logging cannot be set up it says so on
// the error stream and the program goes on without.
LoggingGuard init_at(const std::filesystem::path& directory);

// Does the work of `init_at` and reports what went wrong. Installs the process-wide event
// formatter, so only the first successful call in a process succeeds.
std::expected<LoggingGuard, LoggingError> init_in(const std::filesystem::path& directory,
                                                  Clock clock = wall_clock());

}  // namespace tavrell_downloader::logging
