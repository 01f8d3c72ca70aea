#include "ui/system_folder_opener.hpp"

#include "platform/open_folder.hpp"

namespace tavrell_downloader::ui {

std::expected<void, std::error_code> SystemFolderOpener::open(const std::filesystem::path& folder) {
  return platform::open_folder(folder);
}

}  // namespace tavrell_downloader::ui
