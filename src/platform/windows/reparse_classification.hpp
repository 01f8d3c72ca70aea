#pragma once

#include <windows.h>

#include "platform/path_type.hpp"

namespace tavrell_downloader::platform::windows {

// What an entry is, from its attributes and, for a reparse point, its tag. A tag that names
// another place (a symbolic link, a junction) makes the entry a link we must not write
// through; other tags belong to file-system filters that keep the entry's own data elsewhere
// (OneDrive's cloud placeholders, deduplication, compression), so the entry is the file or
// folder it shows. Kept apart from the file system so that tags wine never produces can be
// checked too.
PathType classify_entry(DWORD attributes, DWORD reparse_tag);

}  // namespace tavrell_downloader::platform::windows
