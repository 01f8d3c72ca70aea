#include "support/symlinks.hpp"

namespace tavrell_downloader::testing {

bool symlinks_can_be_made(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_symlink(folder / "probe-target", folder / "probe-link", error);
  const bool made = !error && fs::is_symlink(fs::symlink_status(folder / "probe-link", error));
  fs::remove(folder / "probe-link", error);
  return made;
}

}  // namespace tavrell_downloader::testing
