#pragma once

#include <string>

#include "credentials/keyring_credential_store.hpp"
#include "support/session_entry_lock.hpp"

namespace tavrell_downloader::testing {

// The program's login saved in the session's keyring for one test, so that every run of the
// program goes straight to the menu; removed again when the test ends. The entry's lock is
// held all the while, since other test processes use the same entry.
class SavedLogin {
 public:
  SavedLogin(const std::string& customer_number, const std::string& password)
      : saved_(store_.save({customer_number, password}).has_value()) {}
  ~SavedLogin() { (void)store_.remove(); }
  SavedLogin(const SavedLogin&) = delete;
  SavedLogin& operator=(const SavedLogin&) = delete;

  bool saved() const { return saved_; }

 private:
  SessionEntryLock lock_;
  credentials::KeyringCredentialStore store_;
  bool saved_;
};

}  // namespace tavrell_downloader::testing
