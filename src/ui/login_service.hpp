#pragma once

#include <expected>

#include "credentials/credentials.hpp"
#include "ui/client_factory.hpp"
#include "vendor/vendor_client.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::ui {

// The portal login as the login workflow sees it.
class LoginService {
 public:
  virtual ~LoginService() = default;

  // A client signed in with `credentials`, or why not.
  virtual std::expected<vendor::VendorClient, vendor::VendorError> login(
      const credentials::Credentials& credentials) = 0;
};

// Signs in with a fresh client for every attempt, so that nothing of a failed attempt (its
// cookies, its half-made session) can leak into the next one.
class VendorLogin final : public LoginService {
 public:
  explicit VendorLogin(ClientFactory create_client) : create_client_(std::move(create_client)) {}

  std::expected<vendor::VendorClient, vendor::VendorError> login(
      const credentials::Credentials& credentials) override;

 private:
  ClientFactory create_client_;
};

}  // namespace tavrell_downloader::ui
