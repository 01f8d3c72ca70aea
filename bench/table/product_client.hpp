#pragma once

#include <string>

#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::bench {

// A client with the product's timeouts and request spacing for the test portal at
// `base_url`, trusting its CA, signed in to the sample account; throws std::runtime_error
// when either step fails.
vendor::VendorClient signed_in_product_client(const std::string& base_url, const std::string& ca_file);

}  // namespace tavrell_downloader::bench
