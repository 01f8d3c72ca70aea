#include "ui/instance_lock.hpp"

#include "logging/event.hpp"
#include "paths/app_paths.hpp"
#include "platform/directories.hpp"
#include "platform/standard_error.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";
constexpr std::string_view no_locks_warning =
    "Warning: The file system of the data folder cannot lock files, so nothing keeps a second copy of "
    "tvx-invoice-downloader from using the same download history at the same time.";

void note_lock_unavailable(std::string_view step) {
  logging::warn(log_target, "single-copy lock unavailable", {{"step", logging::text(step)}});
}

}  // namespace

std::string_view InstanceLockError::message() const {
  switch (kind_) {
    case Kind::AnotherCopyRunning: return "Another copy of tvx-invoice-downloader is already running.";
    case Kind::NotALockFile:
      return "Something other than a file stands where tvx-invoice-downloader keeps its lock file, so it cannot "
             "make sure that it runs only once. Remove it and start the program again.";
    case Kind::LockFileReplaced:
      return "The lock file of tvx-invoice-downloader kept changing while it was being locked. Start the program "
             "again.";
  }
  return {};
}

std::string_view InstanceLockError::kind_name() const {
  switch (kind_) {
    case Kind::AnotherCopyRunning: return "another_copy_running";
    case Kind::NotALockFile: return "not_a_lock_file";
    case Kind::LockFileReplaced: return "lock_file_replaced";
  }
  return {};
}

std::expected<std::optional<platform::FileLock>, InstanceLockError> lock_data_folder() {
  const auto data_dir = paths::AppPaths::discover_application_data();
  if (!data_dir) return std::nullopt;
  if (auto created = platform::create_directory_tree(*data_dir); !created) {
    note_lock_unavailable("create data folder");
    return std::nullopt;
  }
  const std::filesystem::path lock_file = *data_dir / lock_file_name;
  auto lock = platform::lock_file_exclusively(lock_file);
  if (lock) return std::move(*lock);
  using Kind = platform::FileLockError::Kind;
  using Refusal = InstanceLockError::Kind;
  switch (lock.error().kind) {
    case Kind::HeldElsewhere: return std::unexpected(InstanceLockError{Refusal::AnotherCopyRunning, lock_file});
    case Kind::NotARegularFile: return std::unexpected(InstanceLockError{Refusal::NotALockFile, lock_file});
    case Kind::Replaced: return std::unexpected(InstanceLockError{Refusal::LockFileReplaced, lock_file});
    case Kind::NotSupported:
      note_lock_unavailable("lock file system");
      platform::write_standard_error_line(no_locks_warning);
      return std::nullopt;
    case Kind::Failed: break;
  }
  note_lock_unavailable("open lock file");
  return std::nullopt;
}

}  // namespace tavrell_downloader::ui
