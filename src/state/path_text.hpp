#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrell_downloader::state {

// A path as the UTF-8 text the history file holds, and back. On POSIX the bytes pass through
// unchanged, so a name that is not valid UTF-8 stays invalid and the JSON writer refuses it.
std::string path_to_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view text);

}  // namespace tavrell_downloader::state
