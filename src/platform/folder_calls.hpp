#pragma once

#include <filesystem>
#include <system_error>

// A seam for tests on the folder calls that durability and the one-copy lock rest on:
// creating a folder, forcing a folder's entries to stable storage, and locking a file in a
// folder (which some file systems cannot do at all). The program passes every such call through
// here first; in the product nothing happens but one comparison with null, because only the
// test-hooks library (linked by tests and by the test-portal build, never by the product)
// can set a hook.
namespace tavrell_downloader::platform {

enum class FolderCall { Create, Sync, Lock };

// Sees a call before it is made; an error it returns is the call's result instead, and the
// call is not made.
using FolderCallHook = std::error_code (*)(FolderCall call, const std::filesystem::path& folder);

namespace detail {
// Null unless a test set a hook; set before any other thread.
extern constinit FolderCallHook folder_call_hook;
}  // namespace detail

inline std::error_code pass_folder_call(FolderCall call, const std::filesystem::path& folder) {
  return detail::folder_call_hook == nullptr ? std::error_code{} : detail::folder_call_hook(call, folder);
}

// Only in the test-hooks library; null removes the hook.
void set_folder_call_hook(FolderCallHook hook);

}  // namespace tavrell_downloader::platform
