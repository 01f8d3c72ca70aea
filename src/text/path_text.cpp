#include "text/path_text.hpp"

namespace tavrell_downloader::text {

// The history names files with the system's own separator (backslashes on Windows), also
// where a path was put together with forward slashes.
std::string path_to_text(const std::filesystem::path& path) {
  const std::u8string text = std::filesystem::path{path}.make_preferred().u8string();
  return std::string{text.begin(), text.end()};
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path{std::u8string{text.begin(), text.end()}};
}

}  // namespace tavrell_downloader::text
