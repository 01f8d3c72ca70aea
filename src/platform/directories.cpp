#include "platform/directories.hpp"

#include <vector>

#include "platform/folder_calls.hpp"
#include "platform/folder_sync_failures.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

std::expected<void, std::error_code> create_one_directory(const fs::path& directory) {
  if (const std::error_code injected = pass_folder_call(FolderCall::Create, directory)) {
    return std::unexpected(injected);
  }
  // A folder created by someone else in the meantime is fine; anything else there is an error.
  std::error_code error;
  fs::create_directory(directory, error);
  if (error) return std::unexpected(error);
  return {};
}

}  // namespace

std::expected<void, std::error_code> create_directory_tree(const fs::path& directory) {
  // The missing levels, deepest first.
  std::vector<fs::path> missing;
  std::error_code error;
  for (fs::path level = directory; !level.empty(); level = level.parent_path()) {
    if (fs::is_directory(level, error)) break;
    missing.push_back(level);
    if (level == level.parent_path()) break;
  }
  // From the top down, each new folder's entry is made durable in its parent before anything
  // goes into it: otherwise a power cut could take a folder with the synced files in it away,
  // while the history in another folder still lists them.
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (auto created = create_one_directory(*level); !created) return created;
    const fs::path parent = level->parent_path().empty() ? fs::path{"."} : level->parent_path();
    if (auto synced = sync_directory(parent); !synced) {
      note_folder_sync_failure(parent, synced.error());
    }
  }
  return {};
}

}  // namespace tavrell_downloader::platform
