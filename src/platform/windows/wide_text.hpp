#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Windows speaks UTF-16 at every API; the program speaks UTF-8. Texts cross here and nowhere
// else, so that a user name like "Ünïcödé ñame" in a profile path survives both ways.
namespace tavrell_downloader::platform::windows {

// Nothing when `utf8` is not well-formed UTF-8.
std::optional<std::wstring> to_wide(std::string_view utf8);

// Nothing when `wide` holds an unpaired surrogate.
std::optional<std::string> to_utf8(std::wstring_view wide);

// The path as a wide string a file API accepts even past MAX_PATH (260 characters): an
// absolute path that long gets the "\\?\" prefix, which also turns off the API's own clean-up
// of the path, so it is normalised first.
std::wstring api_path(const std::filesystem::path& path);

}  // namespace tavrell_downloader::platform::windows
