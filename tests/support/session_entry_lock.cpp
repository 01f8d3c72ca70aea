#include "support/session_entry_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tavrell_downloader::testing {

SessionEntryLock::SessionEntryLock() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const auto folder = runtime != nullptr ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  const auto path = folder / "tvx-invoice-downloader-credential-tests.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) ADD_FAILURE() << "cannot lock " << path;
}

SessionEntryLock::~SessionEntryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavrell_downloader::testing
