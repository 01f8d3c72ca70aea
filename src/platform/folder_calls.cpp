#include "platform/folder_calls.hpp"

namespace tavrell_downloader::platform::detail {

constinit FolderCallHook folder_call_hook = nullptr;

}  // namespace tavrell_downloader::platform::detail
