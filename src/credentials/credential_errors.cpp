#include "credentials/credential_errors.hpp"

#include "logging/panic.hpp"

namespace tavrell_downloader::credentials {

std::string_view CredentialReadError::message() const {
  switch (kind_) {
    case Kind::Unavailable:
      return "The operating-system credential store is unavailable.";
    case Kind::Locked:
      return "The operating-system credential store could not be accessed. It may be locked.";
    case Kind::Corrupt:
      return "The saved login details are corrupt or unreadable.";
  }
  logging::panic("a credential read error has one of its declared kinds");
}

std::string_view CredentialWriteError::message() const {
  return "The login details could not be saved in the operating-system credential store.";
}

std::string_view CredentialDeleteError::message() const {
  return "The saved login details could not be removed from the operating-system credential "
         "store.";
}

}  // namespace tavrell_downloader::credentials
