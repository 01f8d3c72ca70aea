#pragma once

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/spawned_process.hpp"

// The wine prefix the Windows program runs in, as the tests that drive it under wine see it:
// the user's profile and the program's folders inside it, and Windows commands run there.
namespace tavrell_downloader::wine_prefix {

inline const std::string wine_run = TAVRELL_SOURCE_DIR "/scripts/wine-run";

inline std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The prefix the run was given: scripts/test makes a fresh one, ctest alone uses the build
// tree's.
inline std::optional<std::filesystem::path> prefix_of_this_run() {
  auto prefix = environment_value("WINEPREFIX");
  if (!prefix) prefix = environment_value("TVX_DEFAULT_WINEPREFIX");
  if (!prefix) return std::nullopt;
  return std::filesystem::path(*prefix);
}

// Runs a Windows command (wine's own reg, cmd, …) in `prefix` to its end.
inline tavrell_test::ProcessOutcome run_in_prefix(const std::filesystem::path& prefix, std::vector<std::string> command) {
  using namespace std::chrono_literals;
  command.insert(command.begin(), {wine_run, prefix.string()});
  return tavrell_test::run_process(command, tavrell_test::current_environment(), "", 60s);
}

inline bool succeeded(const tavrell_test::ProcessOutcome& outcome) {
  return outcome.finished && outcome.exit_status == 0;
}

// wine names the Windows user after the Linux one.
inline std::string user_name() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "root";
}

// The user's profile folder inside the prefix (C:\users\<name>).
inline std::filesystem::path profile(const std::filesystem::path& prefix) {
  return prefix / "drive_c" / "users" / user_name();
}
inline std::filesystem::path invoice_dir(const std::filesystem::path& prefix) {
  return profile(prefix) / "Downloads" / "Tavrell";
}
inline std::filesystem::path application_dir(const std::filesystem::path& prefix) {
  return profile(prefix) / "AppData" / "Local" / "tvx-invoice-downloader";
}
inline std::filesystem::path data_dir(const std::filesystem::path& prefix) { return application_dir(prefix) / "data"; }

// Forgets the program's saved login, invoices, history and log in `prefix`, which the
// whole run shares since preparing one takes many seconds. Only the program's own generic
// credential goes: the Credential Manager tests may use the same prefix meanwhile. False,
// and nothing removed, when the Downloads folder is a link out of the prefix: clearing it
// would delete the Linux user's own invoices.
inline bool forget_program_state(const std::filesystem::path& prefix) {
  (void)run_in_prefix(prefix, {"reg", "delete",
                               "HKCU\\Software\\Wine\\Credential Manager\\Generic: default.tvx-invoice-downloader", "/f"});
  if (std::filesystem::is_symlink(profile(prefix) / "Downloads")) return false;
  std::filesystem::remove_all(invoice_dir(prefix));
  std::filesystem::remove_all(application_dir(prefix));
  return true;
}

}  // namespace tavrell_downloader::wine_prefix
