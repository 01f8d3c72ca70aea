#include "ui/vendor_login.hpp"

#include "error/try.hpp"

namespace tavrell_downloader::ui {

std::expected<vendor::VendorClient, vendor::VendorError> VendorLogin::login(
    const credentials::Credentials& credentials) {
  TRY_ASSIGN(auto client, create_client_());
  TRY(client.login(credentials));
  return client;
}

}  // namespace tavrell_downloader::ui
