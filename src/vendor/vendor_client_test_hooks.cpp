#include "vendor/vendor_client.hpp"

namespace tavrell_downloader::vendor {

std::expected<VendorClient, VendorError> VendorClient::with_test_settings(
    web::url::Url base_url, const ClientSettings& settings) {
  return build(std::move(base_url), settings);
}

}  // namespace tavrell_downloader::vendor
