#include "platform/directory_listing.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "platform/posix/last_error.hpp"

namespace tavrell_downloader::platform {
namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// A link counts as what it leads to; a link that leads nowhere is no folder.
bool leads_to_directory(DIR* directory, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status {};
  if (::fstatat(::dirfd(directory), entry.d_name, &status, 0) != 0) return false;
  return S_ISDIR(status.st_mode);
}

}  // namespace

std::expected<std::vector<DirectoryEntry>, std::error_code> list_directory(
    const std::filesystem::path& directory) {
  const std::unique_ptr<DIR, DirectoryCloser> stream{::opendir(directory.c_str())};
  if (!stream) return std::unexpected(posix::last_error());

  std::vector<DirectoryEntry> entries;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(posix::last_error());
      return entries;
    }
    const std::string_view name{entry->d_name};
    if (name == "." || name == "..") continue;
    entries.push_back({std::string{name}, leads_to_directory(stream.get(), *entry)});
  }
}

}  // namespace tavrell_downloader::platform
