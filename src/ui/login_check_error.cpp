#include "ui/login_check_error.hpp"

#include "logging/panic.hpp"

namespace tavrell_downloader::ui {

std::string LoginCheckError::message() const {
  switch (kind_) {
    case Kind::Vendor:
      return vendor_error_->message();
    case Kind::Cancelled:
      return "Login cancelled.";
    case Kind::PromptFailed:
      return "Could not read login details from the terminal.";
  }
  logging::panic("a login check error has one of its declared kinds");
}

}  // namespace tavrell_downloader::ui
