#include "paths/app_paths.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_environment.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::paths {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;
using testing::TempDir;

// Placeholders in the case table, replaced by folders below the test's temporary folder.
constexpr std::string_view root_marker = "{root}";
constexpr std::string_view passwd_home_marker = "{passwd}";

std::string passwd_home() {
  const passwd* entry = getpwuid(getuid());
  return entry ? entry->pw_dir : "";
}

std::string expand(std::string text, const fs::path& root) {
  for (const auto& [marker, value] : {std::pair{root_marker, root.string()}, std::pair{passwd_home_marker, passwd_home()}}) {
    if (auto at = text.find(marker); at != std::string::npos) text.replace(at, marker.size(), value);
  }
  return text;
}

struct DiscoveryCase {
  std::string name;
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> user_dirs;  // written to the effective config folder
  std::string expected_data_dir;
  std::string expected_invoice_dir;
};

TEST(AppPathsDiscover, FollowsTheXdgRules) {
  const std::string app = "tvx-invoice-downloader";
  const DiscoveryCase cases[] = {
      {"home only", "{root}/home", {}, {}, {}, "{root}/home/.local/share/" + app, "{root}/home/Downloads/Tavrell"},
      {"absolute data home", "{root}/home", "{root}/data", {}, {}, "{root}/data/" + app,
       "{root}/home/Downloads/Tavrell"},
      {"relative data home ignored", "{root}/home", "data", {}, {}, "{root}/home/.local/share/" + app,
       "{root}/home/Downloads/Tavrell"},
      {"empty data home ignored", "{root}/home", "", {}, {}, "{root}/home/.local/share/" + app,
       "{root}/home/Downloads/Tavrell"},
      {"downloads below $HOME", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"$HOME/Herunterladen\"\n",
       "{root}/home/.local/share/" + app, "{root}/home/Herunterladen/Tavrell"},
      {"absolute downloads in XDG_CONFIG_HOME", "{root}/home", {}, "{root}/config",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "  XDG_DOWNLOAD_DIR = \"{root}/dl\"\n",
       "{root}/home/.local/share/" + app, "{root}/dl/Tavrell"},
      {"escaped quote and space", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"DL\\\" files\"\n",
       "{root}/home/.local/share/" + app, "{root}/home/My \"DL\" files/Tavrell"},
      {"last valid line wins", "{root}/home", {}, {},
       "XDG_DOWNLOAD_DIR=\"$HOME/first\"\nXDG_DOWNLOAD_DIR=\"$HOME/second\"\nXDG_DOWNLOAD_DIR=relative\n",
       "{root}/home/.local/share/" + app, "{root}/home/second/Tavrell"},
      {"unquoted value ignored", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=$HOME/dl\n",
       "{root}/home/.local/share/" + app, "{root}/home/Downloads/Tavrell"},
      {"relative value ignored", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"dl\"\n",
       "{root}/home/.local/share/" + app, "{root}/home/Downloads/Tavrell"},
      {"other variable ignored", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"$HOMEPAGE/dl\"\n",
       "{root}/home/.local/share/" + app, "{root}/home/Downloads/Tavrell"},
      {"unterminated quote ignored", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"$HOME/dl\n",
       "{root}/home/.local/share/" + app, "{root}/home/Downloads/Tavrell"},
      {"home itself", "{root}/home", {}, {}, "XDG_DOWNLOAD_DIR=\"$HOME\"\n", "{root}/home/.local/share/" + app,
       "{root}/home/Tavrell"},
      {"no HOME: password database", {}, {}, {}, {}, "{passwd}/.local/share/" + app, "{passwd}/Downloads/Tavrell"},
      {"relative HOME: password database", "home", {}, {}, {}, "{passwd}/.local/share/" + app,
       "{passwd}/Downloads/Tavrell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir root;
    ScopedEnvironment environment;
    auto set_or_unset = [&](const char* name, const std::optional<std::string>& value) {
      if (value) {
        environment.set(name, expand(*value, root.path()));
      } else {
        environment.unset(name);
      }
    };
    set_or_unset("HOME", c.home);
    set_or_unset("XDG_DATA_HOME", c.xdg_data_home);
    set_or_unset("XDG_CONFIG_HOME", c.xdg_config_home);
    if (c.user_dirs) {
      const fs::path config = c.xdg_config_home ? fs::path{expand(*c.xdg_config_home, root.path())}
                                                : root / "home" / ".config";
      fs::create_directories(config);
      std::ofstream{config / "user-dirs.dirs"} << expand(*c.user_dirs, root.path());
    }

    auto paths = AppPaths::discover();
    ASSERT_TRUE(paths.has_value()) << paths.error().message();
    EXPECT_EQ(paths->data_dir(), fs::path{expand(c.expected_data_dir, root.path())});
    EXPECT_EQ(paths->invoice_dir(), fs::path{expand(c.expected_invoice_dir, root.path())});
    auto data_only = AppPaths::discover_application_data();
    ASSERT_TRUE(data_only.has_value());
    EXPECT_EQ(*data_only, paths->data_dir());
  }
}

TEST(AppPathsDiscover, CreatesNothing) {
  TempDir root;
  ScopedEnvironment environment;
  environment.set("HOME", (root / "home").string());
  environment.unset("XDG_DATA_HOME");
  environment.unset("XDG_CONFIG_HOME");

  auto paths = AppPaths::discover();
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->state_file(), paths->data_dir() / "state.json");
  EXPECT_EQ(paths->log_dir(), paths->data_dir() / "logs");
  EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(PathError, MessagesAreFixedTexts) {
  EXPECT_EQ(PathError{PathError::Kind::ApplicationDataUnavailable}.message(),
            "The operating system application data directory is unavailable.");
  EXPECT_EQ(PathError{PathError::Kind::DownloadsUnavailable}.message(),
            "The operating system Downloads directory is unavailable.");
  const PathError create{PathError::Kind::CreateInvoiceDirectory, std::make_error_code(std::errc::permission_denied)};
  EXPECT_EQ(create.message(), "Could not create the invoice download directory.");
  EXPECT_EQ(create.cause(), std::errc::permission_denied);
}

}  // namespace
}  // namespace tavrell_downloader::paths
