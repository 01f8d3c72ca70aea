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

}  // namespace tavrell_downloader::ui
