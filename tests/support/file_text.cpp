#include "support/file_text.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tavrell_downloader::testing {

std::string read_file_text(const std::filesystem::path& path) {
  std::ifstream in{path, std::ios::binary};
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

std::string read_all_files_below(const std::filesystem::path& folder) {
  std::string text;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->symlink_status().type() == std::filesystem::file_type::regular) text += read_file_text(it->path());
  }
  return text;
}

void write_file_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out{path, std::ios::binary | std::ios::trunc};
  out << text;
  if (!out) throw std::runtime_error("could not write " + path.string());
}

}  // namespace tavrell_downloader::testing
