#pragma once

#include <optional>
#include <string>

#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::ui {

// Why the login stage ended without a signed-in client.
class LoginCheckError {
 public:
  enum class Kind {
    Vendor,        // the portal login failed
    Cancelled,     // Escape or Ctrl+C at a login prompt, or "no" to a login question
    PromptFailed,  // the terminal could not be read
  };

  static LoginCheckError vendor(vendor::VendorError error) { return LoginCheckError(std::move(error)); }
  static LoginCheckError cancelled() { return LoginCheckError(Kind::Cancelled); }
  static LoginCheckError prompt_failed() { return LoginCheckError(Kind::PromptFailed); }

  Kind kind() const { return kind_; }
  std::string message() const;
  // The portal's error of a Vendor failure; nothing otherwise.
  const vendor::VendorError* vendor_error() const { return vendor_error_ ? &*vendor_error_ : nullptr; }

 private:
  explicit LoginCheckError(Kind kind) : kind_(kind) {}
  explicit LoginCheckError(vendor::VendorError error) : kind_(Kind::Vendor), vendor_error_(std::move(error)) {}

  Kind kind_;
  std::optional<vendor::VendorError> vendor_error_;
};

}  // namespace tavrell_downloader::ui
