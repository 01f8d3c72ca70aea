#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrell_downloader::text {

// A path as UTF-8 text (the history file, messages, names that came from the portal), and
// back. Never through the C library's locale, which on Windows reads and writes text as the
// ANSI code page (or byte by byte) and garbles every name outside ASCII. On POSIX the bytes
// pass through unchanged, so a name that is not valid UTF-8 stays invalid and the JSON
// writer refuses it.
std::string path_to_text(const std::filesystem::path& path);
std::filesystem::path path_from_text(std::string_view text);

}  // namespace tavrell_downloader::text
