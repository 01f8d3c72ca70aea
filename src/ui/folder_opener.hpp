#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace tavrell_downloader::ui {

// Shows a folder to the user, as the menu's "Open … folder" entries do.
class FolderOpener {
 public:
  virtual ~FolderOpener() = default;

  virtual std::expected<void, std::error_code> open(const std::filesystem::path& folder) = 0;
};

// Opens the folder in the desktop's file browser.
class SystemFolderOpener final : public FolderOpener {
 public:
  std::expected<void, std::error_code> open(const std::filesystem::path& folder) override;
};

}  // namespace tavrell_downloader::ui
