#include "logging/logging_error.hpp"

namespace tavrell_downloader::logging {

std::string_view LoggingError::message() const {
  switch (kind_) {
    case Kind::ApplicationDataUnavailable:
      return "the application data folder is unavailable";
    case Kind::CreateLogDirectory:
      return "could not create the log folder";
    case Kind::RetainLogs:
      return "could not retain application logs";
    case Kind::OpenLogFile:
      return "could not open the application log file";
    case Kind::VerifyLogFile:
      return "could not verify the current log file";
    case Kind::WriteLogFile:
      return "could not write the application log file";
    case Kind::LockPoisoned:
      return "log writer lock is poisoned";
    case Kind::SubscriberAlreadyInstalled:
      return "logging subscriber is already installed";
  }
  return {};
}

}  // namespace tavrell_downloader::logging
