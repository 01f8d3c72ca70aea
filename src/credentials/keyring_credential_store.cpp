#include "credentials/keyring_credential_store.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include "credentials/stored_form.hpp"
#include "logging/panic.hpp"

namespace tavrell_downloader::credentials {
namespace {

using SecretKind = platform::SecretStoreError::Kind;
using ReadKind = CredentialReadError::Kind;

constexpr auto service_name = "tvx-invoice-downloader";
constexpr auto user_name = "default";

CredentialReadError classify(const platform::SecretStoreError& error) {
  switch (error.kind()) {
    case SecretKind::Locked:
      return CredentialReadError(ReadKind::Locked);
    case SecretKind::InvalidText:
    case SecretKind::Ambiguous:
      return CredentialReadError(ReadKind::Corrupt);
    case SecretKind::NotFound:
    case SecretKind::InvalidName:
    case SecretKind::Unavailable:
      return CredentialReadError(ReadKind::Unavailable);
  }
  logging::panic("a secret store error has one of its declared kinds");
}

std::expected<platform::SecretEntry, CredentialReadError> open_entry() {
  auto entry = platform::SecretEntry::open(service_name, user_name);
  if (!entry) return std::unexpected(classify(entry.error()));
  return std::move(*entry);
}

// The password's text is overwritten before its memory is given back, where that costs
// nothing more than a loop.
// Volatile writes, so that the compiler cannot drop them as stores to dying memory.
void scrub(std::string& text) {
  volatile char* const bytes = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = '\0';
}

}  // namespace

KeyringCredentialStore::KeyringCredentialStore() : entry_(open_entry()) {}

std::expected<std::optional<Credentials>, CredentialReadError> KeyringCredentialStore::load() {
  if (!entry_) return std::unexpected(entry_.error());
  auto text = entry_->read();
  if (!text) {
    if (text.error().kind() == SecretKind::NotFound) return std::nullopt;
    return std::unexpected(classify(text.error()));
  }
  auto credentials = read_stored_form(*text);
  scrub(*text);
  if (!credentials) return std::unexpected(CredentialReadError(ReadKind::Corrupt));
  return credentials;
}

std::expected<void, CredentialWriteError> KeyringCredentialStore::save(
    const Credentials& credentials) {
  if (!entry_) return std::unexpected(CredentialWriteError{});
  auto text = write_stored_form(credentials);
  if (!text) return std::unexpected(text.error());
  const auto written = entry_->write(*text);
  scrub(*text);
  if (!written) return std::unexpected(CredentialWriteError{});
  return {};
}

std::expected<void, CredentialDeleteError> KeyringCredentialStore::remove() {
  if (!entry_) return std::unexpected(CredentialDeleteError{});
  const auto removed = entry_->remove();
  if (!removed && removed.error().kind() != SecretKind::NotFound) {
    return std::unexpected(CredentialDeleteError{});
  }
  return {};
}

}  // namespace tavrell_downloader::credentials
