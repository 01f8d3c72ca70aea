#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_lock.hpp"

namespace tavrell_downloader::ui {

// Why the program does not start: the one-copy lock is held, or cannot be trusted.
class InstanceLockError {
 public:
  enum class Kind {
    AnotherCopyRunning,
    NotALockFile,      // a folder, a link or a special file where the lock file belongs
    LockFileReplaced,  // the lock file changed under our feet twice while it was being locked
  };

  InstanceLockError(Kind kind, std::filesystem::path lock_file) : kind_(kind), lock_file_(std::move(lock_file)) {}

  Kind kind() const { return kind_; }
  // Where the lock file belongs, for the user to look at.
  const std::filesystem::path& lock_file() const { return lock_file_; }
  std::string_view message() const;
  std::string_view kind_name() const;

 private:
  Kind kind_;
  std::filesystem::path lock_file_;
};

inline constexpr std::string_view lock_file_name = "tvx-invoice-downloader.lock";

// The lock that keeps a second copy of the program off this data folder: the history is
// loaded once and written back whole, so two copies at once would each save only their own
// records and drop the other's.
//
// Nothing, after a warning on the screen and in the log, when the data folder's file system
// cannot lock files at all. Nothing, after a note in the log, when the lock file cannot be
// made: a data folder that cannot hold it cannot hold a history either, and start-up goes on
// as it does without logging, to the login and to the folder errors of their own stages.
[[nodiscard]] std::expected<std::optional<platform::FileLock>, InstanceLockError> lock_data_folder();

}  // namespace tavrell_downloader::ui
