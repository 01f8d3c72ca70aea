#pragma once

#include <filesystem>

namespace tavrell_downloader::testing {

// Whether a symbolic link can be made in `folder`. Wine (8.0) reports success for
// CreateSymbolicLinkW but makes no link, and MinGW's std::filesystem refuses to try; the
// link cases then skip, and the decision they would exercise is checked over reparse-tag
// values in tests/platform/windows instead.
bool symlinks_can_be_made(const std::filesystem::path& folder);

inline constexpr const char* no_symlinks_here =
    "symbolic links cannot be made here; the reparse-tag cases cover them";

}  // namespace tavrell_downloader::testing
