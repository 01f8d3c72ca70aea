#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrell_downloader::testing {

// The whole content of a file; empty when it cannot be read.
std::string read_file_text(const std::filesystem::path& path);

// The contents of every regular file below `folder` (links not followed), one after the
// other; empty when there is no such folder.
std::string read_all_files_below(const std::filesystem::path& folder);

// Creates or replaces a file with `text`.
void write_file_text(const std::filesystem::path& path, std::string_view text);

}  // namespace tavrell_downloader::testing
