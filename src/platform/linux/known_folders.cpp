#include "platform/known_folders.hpp"

#include "text/path_text.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The freedesktop.org conventions: XDG base directories for data and configuration, and the
// user-dirs.dirs file that desktop environments write for the localised user folders.
namespace tavrell_downloader::platform {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string{value};
}

// A relative value would make the folder depend on the working directory, so the XDG rules
// ignore it, and we do the same for HOME.
std::optional<fs::path> absolute_path_variable(const char* name) {
  auto value = environment_variable(name);
  if (!value || !fs::path{*value}.is_absolute()) return std::nullopt;
  return fs::path{*value};
}

std::optional<fs::path> password_database_home() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1U << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  if (error != 0 || found == nullptr || found->pw_dir == nullptr) return std::nullopt;
  fs::path home{found->pw_dir};
  if (!home.is_absolute()) return std::nullopt;
  return home;
}

// XDG_DOWNLOAD_DIR as user-dirs.dirs states it: either "$HOME" followed by nothing or a
// slash and more, or an absolute path; the value is double-quoted and may escape characters
// with a backslash. Lines of any other shape are skipped, and the last valid line wins, as
// when the shell sources the file.
struct UserDirsValue {
  bool relative_to_home = false;
  std::string text;  // after "$HOME" when relative: empty or starting with a slash
};

std::optional<UserDirsValue> parse_download_dir_line(std::string_view line) {
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR";
  constexpr std::string_view home_variable = "$HOME";
  auto skip_blanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with(key)) return std::nullopt;
  line.remove_prefix(key.size());
  skip_blanks();
  if (!line.starts_with('=')) return std::nullopt;
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);

  UserDirsValue value;
  if (line.starts_with(home_variable)) {
    line.remove_prefix(home_variable.size());
    if (!line.starts_with('/') && !line.starts_with('"')) return std::nullopt;
    value.relative_to_home = true;
  } else if (!line.starts_with('/')) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') return value;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value.text.push_back(line[i]);
  }
  return std::nullopt;  // no closing quote
}

std::optional<UserDirsValue> configured_download_dir(const fs::path& config_home) {
  std::ifstream file{config_home / "user-dirs.dirs"};
  std::optional<UserDirsValue> result;
  for (std::string line; std::getline(file, line);) {
    if (auto value = parse_download_dir_line(line)) result = std::move(value);
  }
  return result;
}

}  // namespace

std::optional<fs::path> user_home_directory() {
  if (auto home = absolute_path_variable("HOME")) return home;
  return password_database_home();
}

std::optional<fs::path> application_data_directory(std::string_view application_name) {
  if (auto data_home = absolute_path_variable("XDG_DATA_HOME")) return *data_home / application_name;
  auto home = user_home_directory();
  if (!home) return std::nullopt;
  return *home / ".local" / "share" / application_name;
}

std::string display_path(const fs::path& path) {
  const auto home = user_home_directory();
  // A home of "/" would turn every path into one below "~".
  if (home && home->has_relative_path() && path.is_absolute()) {
    const fs::path below_home = path.lexically_relative(*home);
    if (below_home == ".") return "~";
    if (!below_home.empty() && *below_home.begin() != "..") return "~/" + text::path_to_text(below_home);
  }
  return text::path_to_text(path);
}

std::optional<fs::path> downloads_directory() {
  auto home = user_home_directory();
  auto config_home = absolute_path_variable("XDG_CONFIG_HOME");
  if (!config_home && home) config_home = *home / ".config";
  if (config_home) {
    if (auto configured = configured_download_dir(*config_home)) {
      if (!configured->relative_to_home) return fs::path{configured->text};
      if (home) return fs::path{home->native() + configured->text};
    }
  }
  if (!home) return std::nullopt;
  return *home / "Downloads";
}

}  // namespace tavrell_downloader::platform
