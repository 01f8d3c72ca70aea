#pragma once

#include "error/try.hpp"
#include "portal/served_portal.hpp"
#include "vendor/vendor_client.hpp"
#include "web/url/url.hpp"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

// Clients of the test portal as the program builds them, with the test CA trusted for a
// portal served over HTTPS.
namespace tavrell_downloader::vendor::testing {

using namespace std::chrono_literals;

inline ClientSettings settings_for(const test_portal::ServedPortal& portal) {
  return {
      .extra_ca_file = test_portal::ca_file_for_clients_of(portal),
      .total_timeout = 30s,
      .connect_timeout = 10s,
      .request_interval = 100ms,
  };
}

inline VendorClient client_for(const std::string& base_url, const ClientSettings& settings) {
  return VendorClient::with_test_settings(web::url::Url::parse(base_url).value(), settings).value();
}

inline VendorClient client_for(const test_portal::ServedPortal& portal) {
  return client_for(portal.base_url(), settings_for(portal));
}

inline web::url::Url address(const VendorClient& client, std::string_view path) {
  return web::url::Url::parse(path, &client.base_url()).value();
}

inline std::expected<std::string, VendorError> get_page(const VendorClient& client,
                                                        std::string_view path) {
  TRY_ASSIGN(auto response, client.send_request({.url = address(client, path)}));
  return client.read_html(std::move(response));
}

inline test_portal::Model one_customer(test_portal::LoginAnswer answer = {}) {
  test_portal::Model model;
  model.accounts.push_back({"4711", "kunde@example.com", "p\u00e4 ss&=+", {}});
  model.login_answer = answer;
  return model;
}

}  // namespace tavrell_downloader::vendor::testing
