#pragma once

#include "ui/client_factory.hpp"
#include "ui/login_service.hpp"

namespace tavrell_downloader::ui {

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
