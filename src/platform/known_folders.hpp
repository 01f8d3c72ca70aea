#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folders the operating system keeps for a user. Each lookup answers nothing when the
// system cannot name the folder; none of them creates anything.
namespace tavrell_downloader::platform {

// The private data folder of the application called `application_name`.
std::optional<std::filesystem::path> application_data_directory(std::string_view application_name);

// The user's home or profile folder.
std::optional<std::filesystem::path> user_home_directory();

// The folder where the user expects downloaded files.
std::optional<std::filesystem::path> downloads_directory();

// A path as UTF-8 text the way the user would type it: on POSIX systems a path below the
// home folder starts with "~", as the shell writes it; on Windows, where no such shorthand
// exists, the path is given whole.
std::string display_path(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform
