#include "state/path_text.hpp"

namespace tavrell_downloader::state {

std::string path_to_text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string{text.begin(), text.end()};
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path{std::u8string{text.begin(), text.end()}};
}

}  // namespace tavrell_downloader::state
