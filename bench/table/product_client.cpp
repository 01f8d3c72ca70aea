#include "table/product_client.hpp"

#include <stdexcept>

#include "portal/sample_model.hpp"
#include "web/url/url.hpp"

namespace tavrell_downloader::bench {

vendor::VendorClient signed_in_product_client(const std::string& base_url, const std::string& ca_file) {
  // The product's settings; only the portal address and its CA differ.
  auto settings = vendor::ClientSettings::product();
  settings.extra_ca_file = ca_file;
  auto url = web::url::Url::parse(base_url);
  if (!url) throw std::runtime_error("the portal's base URL does not parse: " + base_url);
  auto client = vendor::VendorClient::with_test_settings(*url, settings);
  if (!client) throw std::runtime_error("no client: " + client.error().message());
  if (auto signed_in = client->login({test_portal::sample_customer_number, test_portal::sample_password});
      !signed_in) {
    throw std::runtime_error("sign-in failed: " + signed_in.error().message());
  }
  return std::move(*client);
}

}  // namespace tavrell_downloader::bench
