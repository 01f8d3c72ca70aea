#pragma once

#include <string_view>

// The errors of the credential store. Each shows one fixed message that callers display
// unchanged; none keeps the operating system's error, so nothing of the store's own
// wording (or of the secret) can reach the user or the log through them.
namespace tavrell_downloader::credentials {

class CredentialReadError {
 public:
  enum class Kind { Unavailable, Locked, Corrupt };

  explicit constexpr CredentialReadError(Kind kind) : kind_(kind) {}

  constexpr Kind kind() const { return kind_; }
  std::string_view message() const;

  friend bool operator==(const CredentialReadError&, const CredentialReadError&) = default;

 private:
  Kind kind_;
};

class CredentialWriteError {
 public:
  std::string_view message() const;

  friend bool operator==(const CredentialWriteError&, const CredentialWriteError&) = default;
};

class CredentialDeleteError {
 public:
  std::string_view message() const;

  friend bool operator==(const CredentialDeleteError&, const CredentialDeleteError&) = default;
};

}  // namespace tavrell_downloader::credentials
