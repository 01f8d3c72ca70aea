#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vendor/vendor_error.hpp"

// Log field values for a portal error. A failure event names the kind of failure and the
// HTTP status, never the error's message, so that nothing the portal wrote reaches the log
// unfiltered.
namespace tavrell_downloader::logging {

// The kind name of the error; an error wrapped for one order answers with the kind of what
// it wraps.
std::string_view vendor_error_kind(const vendor::VendorError& error);

// The HTTP status of an HttpStatus error, also when it is wrapped for one order.
std::optional<std::uint16_t> vendor_http_status(const vendor::VendorError& error);

// The log-safe order number of an error wrapped for one order; nothing for any other error.
std::optional<std::string> vendor_order_number(const vendor::VendorError& error);

}  // namespace tavrell_downloader::logging
