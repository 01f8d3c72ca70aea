#pragma once

#include <expected>
#include <optional>
#include <string>

#include "credentials/credential_errors.hpp"
#include "credentials/credential_store.hpp"
#include "ui/login_service.hpp"
#include "vendor/vendor_client.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::ui {

// Why a login with the saved details alone did not work.
class SavedLoginError {
 public:
  enum class Kind {
    NoneSaved,        // the store holds no login
    StoreUnreadable,  // the store is locked, unavailable or holds a corrupt record
    Rejected,         // the portal refused the saved details
    Vendor,           // the portal could not be reached or answered unexpectedly
  };

  static SavedLoginError none_saved() { return SavedLoginError(Kind::NoneSaved); }
  static SavedLoginError store_unreadable(credentials::CredentialReadError error) {
    SavedLoginError result(Kind::StoreUnreadable);
    result.read_error_ = error;
    return result;
  }
  static SavedLoginError vendor(vendor::VendorError error);

  Kind kind() const { return kind_; }
  // The store's or the portal's own message; for NoneSaved one of this program's.
  std::string message() const;
  // A person can put it right by signing in once at the terminal and saving the login.
  bool needs_a_new_login() const { return kind_ != Kind::Vendor; }
  const vendor::VendorError* vendor_error() const { return vendor_error_ ? &*vendor_error_ : nullptr; }

 private:
  explicit SavedLoginError(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::optional<credentials::CredentialReadError> read_error_;
  std::optional<vendor::VendorError> vendor_error_;
};

// Signs in with the login details saved in `store`, and with nothing else: no question is
// asked and the store is never written, whatever happens.
std::expected<vendor::VendorClient, SavedLoginError> login_with_saved_details(credentials::CredentialStore& store,
                                                                              LoginService& service);

}  // namespace tavrell_downloader::ui
