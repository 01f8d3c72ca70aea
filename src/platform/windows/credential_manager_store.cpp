// The secret store on Windows' Credential Manager: one generic credential per entry. This is
// the one place that calls the Cred* functions.
#include <windows.h>
#include <wincred.h>

#include <cstring>
#include <memory>

#include "platform/secret_store.hpp"
#include "platform/windows/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace tavrell_downloader::platform {
namespace {

using Kind = SecretStoreError::Kind;

// Windows has kept a generic credential's secret in up to 5 * 512 bytes since Windows 7;
// mingw's CRED_MAX_CREDENTIAL_BLOB_SIZE still says 512, so we keep our own figure.
constexpr std::size_t max_secret_bytes = 2560;
constexpr std::size_t max_secret_units = max_secret_bytes / sizeof(wchar_t);

constexpr wchar_t entry_comment[] = L"Login details of tvx-invoice-downloader for the Tavrell customer portal";

std::wstring target_name(const std::string& service, const std::string& user) {
  return windows::to_wide(user + "." + service).value_or(std::wstring{});
}

SecretStoreError failure(Kind kind, DWORD code) { return {kind, windows::windows_error(code).message()}; }

// Which of our kinds a failed Cred* call means; "not found" is the caller's to decide.
Kind kind_of(DWORD code) {
  switch (code) {
    case ERROR_NOT_FOUND:
      return Kind::NotFound;
    case ERROR_ACCESS_DENIED:
      return Kind::Locked;
    case ERROR_INVALID_PARAMETER:
      return Kind::InvalidName;
    default:
      // ERROR_NO_SUCH_LOGON_SESSION (a service account without a profile), ERROR_INVALID_FLAGS
      // and the rest: nothing a retry by the user would change.
      return Kind::Unavailable;
  }
}

struct CredentialFree {
  void operator()(CREDENTIALW* credential) const { ::CredFree(credential); }
};

// The wide copy of a secret is wiped before its memory goes back to the heap.
struct WipedWideText {
  std::wstring text;
  ~WipedWideText() { ::SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t)); }
};

}  // namespace

std::expected<SecretEntry, SecretStoreError> SecretEntry::open(std::string service, std::string user) {
  const std::wstring target = target_name(service, user);
  if (service.empty() || user.empty() || target.empty() || target.size() > CRED_MAX_GENERIC_TARGET_NAME_LENGTH) {
    return std::unexpected(SecretStoreError{Kind::InvalidName, "the names do not form a valid target name"});
  }
  return SecretEntry{std::move(service), std::move(user)};
}

std::expected<std::string, SecretStoreError> SecretEntry::read() const {
  CREDENTIALW* found = nullptr;
  if (!::CredReadW(target_name(service_, user_).c_str(), CRED_TYPE_GENERIC, 0, &found)) {
    const DWORD code = ::GetLastError();
    return std::unexpected(failure(kind_of(code), code));
  }
  const std::unique_ptr<CREDENTIALW, CredentialFree> credential{found};
  const std::size_t bytes = credential->CredentialBlobSize;
  if (bytes % sizeof(wchar_t) != 0) {
    return std::unexpected(SecretStoreError{Kind::InvalidText, "the secret has an odd number of bytes"});
  }
  WipedWideText wide{std::wstring(bytes / sizeof(wchar_t), L'\0')};
  if (bytes > 0) std::memcpy(wide.text.data(), credential->CredentialBlob, bytes);
  ::SecureZeroMemory(credential->CredentialBlob, bytes);
  auto text = windows::to_utf8(wide.text);
  if (!text) return std::unexpected(SecretStoreError{Kind::InvalidText, "the secret is not valid UTF-16"});
  return std::move(*text);
}

std::expected<void, SecretStoreError> SecretEntry::write(std::string_view secret) const {
  auto converted = windows::to_wide(secret);
  if (!converted) return std::unexpected(SecretStoreError{Kind::InvalidText, "the secret is not valid UTF-8"});
  WipedWideText wide{std::move(*converted)};
  if (wide.text.size() > max_secret_units) {
    return std::unexpected(SecretStoreError{Kind::Unavailable, "the secret is longer than the store keeps"});
  }
  std::wstring target = target_name(service_, user_);
  std::wstring user_name = windows::to_wide(user_).value_or(std::wstring{});
  std::wstring comment = entry_comment;

  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.Comment = comment.data();
  credential.CredentialBlobSize = static_cast<DWORD>(wide.text.size() * sizeof(wchar_t));
  credential.CredentialBlob = reinterpret_cast<BYTE*>(wide.text.data());
  // Kept for this user on this computer only: the saved login never roams to other machines
  // of a domain profile.
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.UserName = user_name.data();
  if (!::CredWriteW(&credential, 0)) {
    const DWORD code = ::GetLastError();
    return std::unexpected(failure(kind_of(code), code));
  }
  return {};
}

std::expected<void, SecretStoreError> SecretEntry::remove() const {
  if (!::CredDeleteW(target_name(service_, user_).c_str(), CRED_TYPE_GENERIC, 0)) {
    const DWORD code = ::GetLastError();
    return std::unexpected(failure(kind_of(code), code));
  }
  return {};
}

}  // namespace tavrell_downloader::platform
