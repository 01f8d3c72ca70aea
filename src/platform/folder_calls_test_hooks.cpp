#include "platform/folder_calls.hpp"

namespace tavrell_downloader::platform {

void set_folder_call_hook(FolderCallHook hook) { detail::folder_call_hook = hook; }

}  // namespace tavrell_downloader::platform
