#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace tavrell_downloader::platform {

// A folder whose entries could not be forced to stable storage after a change in it had
// been made: a file renamed into it, a folder created in it. The change stands and counts
// as done (undoing it could lose more than it saves); only a power cut soon after could
// still take it back.
struct FolderSyncFailure {
  std::filesystem::path folder;
  std::error_code cause;
};

// Whether `cause` says only that the file system cannot sync a folder at all (some network
// shares, FUSE, 9p): nothing failed that could have worked.
bool is_folder_sync_unsupported(std::error_code cause);

// Keeps the first failure of each folder for the rest of the run; later ones of the same
// folder add nothing.
void note_folder_sync_failure(const std::filesystem::path& folder, std::error_code cause);

// The failures noted since the last call, each folder at most once per run.
std::vector<FolderSyncFailure> take_new_folder_sync_failures();

}  // namespace tavrell_downloader::platform
