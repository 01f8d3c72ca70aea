#include "platform/known_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/wide_text.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

// The shell's known-folder lookup, with no flags: the folder as the user has placed it
// (redirected to another drive, or into OneDrive), without creating it.
std::optional<fs::path> known_folder(const KNOWNFOLDERID& id) {
  wchar_t* found = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(id, 0, nullptr, &found);
  std::optional<fs::path> folder;
  if (SUCCEEDED(result) && found != nullptr && *found != L'\0') folder = fs::path{std::wstring{found}};
  ::CoTaskMemFree(found);  // also after a failure, and null is allowed
  return folder;
}

}  // namespace

std::optional<fs::path> application_data_directory(std::string_view application_name) {
  // The roaming folder holds nothing of ours, but a profile whose roaming part cannot be
  // resolved is broken enough that we would rather say so than write beside it.
  if (!known_folder(FOLDERID_RoamingAppData)) return std::nullopt;
  auto local = known_folder(FOLDERID_LocalAppData);
  auto name = windows::to_wide(application_name);
  if (!local || !name) return std::nullopt;
  // The history and the logs stay on this computer: they describe its Downloads folder.
  return *local / *name / L"data";
}

std::optional<fs::path> user_home_directory() { return known_folder(FOLDERID_Profile); }

std::string display_path(const fs::path& path) { return text::path_to_text(path); }

std::optional<fs::path> downloads_directory() { return known_folder(FOLDERID_Downloads); }

}  // namespace tavrell_downloader::platform
