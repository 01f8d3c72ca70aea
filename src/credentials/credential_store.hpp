#pragma once

#include <expected>
#include <optional>

#include "credentials/credential_errors.hpp"
#include "credentials/credentials.hpp"

namespace tavrell_downloader::credentials {

// Where the login is remembered between runs. The login workflow and the menu are written
// against this interface, so that they can be driven without the operating system's store.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The saved login, std::nullopt when none is saved, or why it could not be read.
  virtual std::expected<std::optional<Credentials>, CredentialReadError> load() = 0;

  // Saves `credentials`, replacing whatever was saved.
  virtual std::expected<void, CredentialWriteError> save(const Credentials& credentials) = 0;

  // Forgets the saved login; succeeds too when none was saved.
  virtual std::expected<void, CredentialDeleteError> remove() = 0;
};

}  // namespace tavrell_downloader::credentials
