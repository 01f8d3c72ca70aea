#pragma once

#include "credentials/credentials.hpp"
#include "vendor/request_pacer.hpp"
#include "vendor/vendor_error.hpp"
#include "web/http/request.hpp"
#include "web/http/response.hpp"
#include "web/http/session.hpp"
#include "web/http/transport_error.hpp"
#include "web/url/url.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tavrell_downloader::vendor {

// What a client is built with. The product always uses its fixed settings; only tests and
// the test-portal build choose others (short timeouts, a trusted test CA).
struct ClientSettings {
  std::optional<std::filesystem::path> extra_ca_file = {};
  std::chrono::milliseconds total_timeout;
  std::chrono::milliseconds connect_timeout;
  std::chrono::milliseconds request_interval;

  // What the product uses: the system's CAs only, 30 s per request, 10 s to connect, and
  // 100 ms from one request's start to the next.
  static ClientSettings product();
};

// The program's only channel to the customer portal: one HTTP session (its cookies live in
// memory and die with the client), requests spaced apart, redirects followed only within
// the portal's origin, every transport failure turned into a VendorError.
//
// All operations are const: the session and the pacing are shared by everyone holding the
// client. Requests run one at a time; a response must not outlive its client.
class VendorClient {
 public:
  // A client for the configured portal address (`new` in the portal's own terms, a keyword
  // here).
  static std::expected<VendorClient, VendorError> create();

  // A client for another absolute base URL.
  static std::expected<VendorClient, VendorError> with_base_url(web::url::Url base_url);

  // Defined only in the test-hooks library, never linked into the product.
  static std::expected<VendorClient, VendorError> with_test_settings(web::url::Url base_url,
                                                                     const ClientSettings& settings);

  VendorClient(VendorClient&&) noexcept;
  VendorClient& operator=(VendorClient&&) noexcept;
  ~VendorClient();

  const web::url::Url& base_url() const { return base_url_; }

  // Waits for the request's turn, sends it and returns once the response head has arrived;
  // the status is not looked at. The request's own address must be of the portal's origin
  // (callers check every link they take from a page); one that is not is refused as a
  // redirect would be, before anything is sent.
  std::expected<web::http::Response, VendorError> send_request(web::http::Request request) const;

  // The body of a 2xx response as text, decoded by its declared charset; HttpStatus for
  // any other status, without reading the body.
  std::expected<std::string, VendorError> read_html(web::http::Response response) const;

  // Signs the client in to the portal; on success its cookies hold the portal session.
  std::expected<void, VendorError> login(const credentials::Credentials& credentials) const;

 private:
  static std::expected<VendorClient, VendorError> build(web::url::Url base_url,
                                                        const ClientSettings& settings);

  VendorClient(web::url::Url base_url, std::chrono::milliseconds total_timeout,
               std::unique_ptr<web::http::Session> session, std::unique_ptr<RequestPacer> pacer);

  web::url::Url base_url_;
  std::chrono::milliseconds total_timeout_;
  std::unique_ptr<web::http::Session> session_;
  std::unique_ptr<RequestPacer> pacer_;
};

// How a failure of the HTTP layer reaches the user, for every reader of a portal response
// (a page here, an invoice body streamed into a file elsewhere).
VendorError to_vendor_error(const web::http::TransportError& error);

}  // namespace tavrell_downloader::vendor
