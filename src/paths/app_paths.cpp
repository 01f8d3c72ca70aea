#include "paths/app_paths.hpp"

#include "error/try.hpp"
#include "platform/known_folders.hpp"

namespace tavrell_downloader::paths {
namespace {

constexpr std::string_view application_name = "tvx-invoice-downloader";
constexpr std::string_view invoice_folder_name = "Tavrell";

}  // namespace

std::expected<std::filesystem::path, PathError> AppPaths::discover_application_data() {
  auto directory = platform::application_data_directory(application_name);
  if (!directory) return std::unexpected(PathError{PathError::Kind::ApplicationDataUnavailable});
  return *std::move(directory);
}

std::expected<AppPaths, PathError> AppPaths::discover() {
  TRY_ASSIGN(auto data_dir, discover_application_data());
  if (!platform::user_home_directory()) {
    return std::unexpected(PathError{PathError::Kind::UserDirectoriesUnavailable});
  }
  auto downloads = platform::downloads_directory();
  if (!downloads) return std::unexpected(PathError{PathError::Kind::DownloadsUnavailable});
  return AppPaths{std::move(data_dir), *downloads / invoice_folder_name};
}

}  // namespace tavrell_downloader::paths
