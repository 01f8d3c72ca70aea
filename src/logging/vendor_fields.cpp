#include "logging/vendor_fields.hpp"

#include "logging/safe_context.hpp"

namespace tavrell_downloader::logging {

std::string_view vendor_error_kind(const vendor::VendorError& error) { return error.kind_name(); }

std::optional<std::uint16_t> vendor_http_status(const vendor::VendorError& error) {
  return error.http_status();
}

std::optional<std::string> vendor_order_number(const vendor::VendorError& error) {
  const auto order_number = error.order_number();
  if (!order_number) return std::nullopt;
  return safe_context(*order_number);
}

}  // namespace tavrell_downloader::logging
