/*
 * Signs in with stored login details and turns each failure into a SavedLoginError. The store is
 * read first, and the service is called only when a login was found there.
 */
#include "ui/saved_login.hpp"

#include "logging/event.hpp"
#include "logging/panic.hpp"
#include "ui/login_events.hpp"
#include "ui/save_status.hpp"

namespace tavrell_downloader::ui {

SavedLoginError SavedLoginError::vendor(vendor::VendorError error) {
  // The variant is read before the error is moved away. Only refused credentials become Rejected;
  // any other portal error stays Vendor, for which needs_a_new_login is false.
  const bool rejected = error.variant() == vendor::VendorError::Variant::CredentialsRejected;
  SavedLoginError result(rejected ? Kind::Rejected : Kind::Vendor);
  result.vendor_error_ = std::move(error);
  return result;
}

std::string SavedLoginError::message() const {
  // The factories fill the optional that belongs to their kind, which is what makes the
  // dereferences below valid.
  switch (kind_) {
    case Kind::NoneSaved:
      return "No login details are saved.";
    case Kind::StoreUnreadable:
      return std::string(read_error_->message());
    case Kind::Rejected:
    case Kind::Vendor:
      return vendor_error_->message();
  }
  logging::panic("a saved login error has one of its declared kinds");
}

std::expected<vendor::VendorClient, SavedLoginError> login_with_saved_details(credentials::CredentialStore& store,
                                                                              LoginService& service) {
  logging::info(login_events::log_target, login_events::started);
  auto saved = store.load();
  if (!saved) {
    logging::warn(login_events::log_target, login_events::store_unreadable);
    return std::unexpected(SavedLoginError::store_unreadable(saved.error()));
  }
  // The outer expected tells whether the store could be read, the inner optional whether it held a
  // login.
  if (!*saved) return std::unexpected(SavedLoginError::none_saved());
  auto client = service.login(**saved);
  if (!client) {
    auto error = SavedLoginError::vendor(std::move(client.error()));
    // Other portal errors are returned without a log entry from this function.
    if (error.kind() == SavedLoginError::Kind::Rejected) {
      logging::warn(login_events::log_target, login_events::saved_rejected);
    }
    return std::unexpected(std::move(error));
  }
  logging::info(login_events::log_target, login_events::completed,
                {{"save_status", logging::display(save_status_name(SaveStatus::AlreadySaved))}});
  return std::move(*client);
}

}  // namespace tavrell_downloader::ui
