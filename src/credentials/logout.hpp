#pragma once

#include <expected>

#include "credentials/credential_errors.hpp"
#include "credentials/credential_store.hpp"

namespace tavrell_downloader::credentials {

// Forgets the saved login and drops the portal session. The session goes whatever the
// removal's outcome, so that the program is signed out in memory even when the store could
// not be changed; the removal's result is returned for the caller to report.
//
// `session` is whatever holds the signed-in client (a std::optional or a smart pointer);
// afterwards it is empty.
template <typename Session>
  requires requires(Session& session) { session.reset(); }
std::expected<void, CredentialDeleteError> logout(CredentialStore& store, Session& session) {
  auto removed = store.remove();
  session.reset();
  return removed;
}

}  // namespace tavrell_downloader::credentials
