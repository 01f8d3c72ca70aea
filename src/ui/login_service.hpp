#pragma once

#include <expected>

#include "credentials/credentials.hpp"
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

}  // namespace tavrell_downloader::ui
