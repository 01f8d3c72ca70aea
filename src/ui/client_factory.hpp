#pragma once

#include <expected>
#include <functional>

#include "vendor/vendor_client.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::ui {

// Builds a fresh portal client for one login attempt. The product builds one for the
// portal's fixed address; the test-portal build one for the address its environment names.
using ClientFactory = std::function<std::expected<vendor::VendorClient, vendor::VendorError>()>;

}  // namespace tavrell_downloader::ui
