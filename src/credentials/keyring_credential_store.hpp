#pragma once

#include <expected>
#include <optional>

#include "credentials/credential_store.hpp"
#include "platform/secret_store.hpp"

namespace tavrell_downloader::credentials {

// The login kept in the operating system's secret store, as one entry under the service
// name "tvx-invoice-downloader" and the user name "default".
class KeyringCredentialStore final : public CredentialStore {
 public:
  // Only prepares the entry's address: nothing is read and nothing fails here. If the entry
  // cannot be addressed, every operation reports that instead.
  KeyringCredentialStore();

  std::expected<std::optional<Credentials>, CredentialReadError> load() override;
  std::expected<void, CredentialWriteError> save(const Credentials& credentials) override;
  std::expected<void, CredentialDeleteError> remove() override;

 private:
  std::expected<platform::SecretEntry, CredentialReadError> entry_;
};

}  // namespace tavrell_downloader::credentials
