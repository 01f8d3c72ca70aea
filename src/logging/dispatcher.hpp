#pragma once

#include <expected>
#include <memory>

#include "logging/event.hpp"
#include "logging/logging_error.hpp"

namespace tavrell_downloader::logging {

// Receives every event of the program's own targets. One dispatcher serves the whole
// process; it is installed once and lives until the process ends.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  virtual void dispatch(const Event& event) noexcept = 0;
};

// Fails with SubscriberAlreadyInstalled when a dispatcher is already in place.
std::expected<void, LoggingError> install_dispatcher(std::unique_ptr<Dispatcher> dispatcher);

}  // namespace tavrell_downloader::logging
