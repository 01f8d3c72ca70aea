#pragma once

#include "ui/folder_opener.hpp"

namespace tavrell_downloader::ui {

// Opens the folder in the desktop's file browser.
class SystemFolderOpener final : public FolderOpener {
 public:
  std::expected<void, std::error_code> open(const std::filesystem::path& folder) override;
};

}  // namespace tavrell_downloader::ui
