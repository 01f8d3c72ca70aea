#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

// One secret in the operating system's secret store, addressed by a service name and a user
// name: the Secret Service on Linux (an item with the attributes "service" and "username"),
// the Credential Manager on Windows, where the entry is the generic credential
// "<user>.<service>" and the secret is held as UTF-16LE without terminator; that
// implementation converts to and from the UTF-8 text this interface speaks.
namespace tavrell_downloader::platform {

class SecretStoreError {
 public:
  enum class Kind {
    NotFound,     // no entry under the two names
    Locked,       // the store or the entry is locked, or access was refused
    InvalidText,  // the secret is not valid text in the store's encoding
    Ambiguous,    // more than one entry answers to the two names
    InvalidName,  // a name the store cannot address an entry by
    Unavailable,  // no store to talk to, no answer in time, or any other failure
  };

  // `cause` describes the operating system's own error for diagnostics; it never holds
  // any part of a secret.
  SecretStoreError(Kind kind, std::string cause) : kind_(kind), cause_(std::move(cause)) {}

  Kind kind() const { return kind_; }
  const std::string& cause() const { return cause_; }

 private:
  Kind kind_;
  std::string cause_;
};

class SecretEntry {
 public:
  // Prepares the address of the entry; this touches no stored data and talks to no service,
  // so it fails only on names the store could never use.
  static std::expected<SecretEntry, SecretStoreError> open(std::string service, std::string user);

  // The secret as UTF-8 text; NotFound when there is no entry.
  std::expected<std::string, SecretStoreError> read() const;

  // Stores `secret` (UTF-8 text) as the one entry under the two names, replacing what was
  // there before.
  std::expected<void, SecretStoreError> write(std::string_view secret) const;

  // Removes the entry; NotFound when there was none.
  std::expected<void, SecretStoreError> remove() const;

 private:
  SecretEntry(std::string service, std::string user)
      : service_(std::move(service)), user_(std::move(user)) {}

  std::string service_;
  std::string user_;
};

}  // namespace tavrell_downloader::platform
