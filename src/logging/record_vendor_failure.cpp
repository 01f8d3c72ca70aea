#include "logging/event.hpp"
#include "logging/logging_guard.hpp"
#include "logging/vendor_fields.hpp"

namespace tavrell_downloader::logging {

void LoggingGuard::record_vendor_failure(std::string_view operation,
                                         const vendor::VendorError& failure) const {
  logging::error("tavrell_downloader::logging", "vendor operation failed",
                 {{"operation", text(operation)},
                  {"error_kind", text(vendor_error_kind(failure))},
                  {"http_status", vendor_http_status(failure).value_or(0)}});
}

}  // namespace tavrell_downloader::logging
