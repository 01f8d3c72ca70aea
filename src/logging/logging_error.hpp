#pragma once

#include <string_view>
#include <system_error>

namespace tavrell_downloader::logging {

// The error of setting up logging and of one log write. These never reach the user: set-up
// failures become one warning line, write failures one other, and the error itself is
// dropped.
class LoggingError {
 public:
  enum class Kind {
    ApplicationDataUnavailable,
    CreateLogDirectory,
    RetainLogs,
    OpenLogFile,
    VerifyLogFile,
    WriteLogFile,
    LockPoisoned,
    SubscriberAlreadyInstalled,
  };

  explicit LoggingError(Kind kind, std::error_code cause = {}) : kind_(kind), cause_(cause) {}

  Kind kind() const { return kind_; }
  std::string_view message() const;
  // The operating system's error, where there is one.
  std::error_code cause() const { return cause_; }

 private:
  Kind kind_;
  std::error_code cause_;
};

}  // namespace tavrell_downloader::logging
