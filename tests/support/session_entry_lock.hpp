#pragma once

namespace tavrell_downloader::testing {

// The tests that use the session keyring's one login entry (the credential store's and the
// program's end-to-end tests) run in parallel test processes: each holds this lock, a file
// lock in $XDG_RUNTIME_DIR, while it uses the entry.
class SessionEntryLock {
 public:
  SessionEntryLock();
  ~SessionEntryLock();
  SessionEntryLock(const SessionEntryLock&) = delete;
  SessionEntryLock& operator=(const SessionEntryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tavrell_downloader::testing
