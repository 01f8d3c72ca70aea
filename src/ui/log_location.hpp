#pragma once

#include "logging/logging_guard.hpp"

namespace tavrell_downloader::ui {

// After a failure that ends the program: where the log is, or that there is none.
void print_log_location(const logging::LoggingGuard& guard);

// After a failure that leaves the program running: where the log is, while logging works;
// nothing otherwise.
void print_log_hint();

}  // namespace tavrell_downloader::ui
