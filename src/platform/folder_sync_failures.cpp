#include "platform/folder_sync_failures.hpp"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

namespace tavrell_downloader::platform {
namespace {

struct Noted {
  std::mutex mutex;
  std::vector<std::filesystem::path> folders;  // every folder noted this run
  std::vector<FolderSyncFailure> fresh;        // not yet taken
};

Noted& noted() {
  static Noted instance;
  return instance;
}

}  // namespace

bool is_folder_sync_unsupported(std::error_code cause) {
  return cause == std::errc::invalid_argument || cause == std::errc::not_supported ||
         cause == std::errc::operation_not_supported;
}

void note_folder_sync_failure(const std::filesystem::path& folder, std::error_code cause) {
  Noted& all = noted();
  std::lock_guard lock(all.mutex);
  if (std::ranges::find(all.folders, folder) != all.folders.end()) return;
  all.folders.push_back(folder);
  all.fresh.push_back({folder, cause});
}

std::vector<FolderSyncFailure> take_new_folder_sync_failures() {
  Noted& all = noted();
  std::lock_guard lock(all.mutex);
  return std::exchange(all.fresh, {});
}

}  // namespace tavrell_downloader::platform
