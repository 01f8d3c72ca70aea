#pragma once

#include <optional>
#include <string>

#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::ui {

// The line shown below a portal error whose connection failed for a known reason: the reason
// in plain words and what to check. Nothing when the reason is not known; the portal's own
// message above it stays as it is.
std::optional<std::string> connection_cause_line(const vendor::VendorError& error);

// Writes that line to the error stream, when there is one.
void print_connection_cause(const vendor::VendorError& error);

}  // namespace tavrell_downloader::ui
