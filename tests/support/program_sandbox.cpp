#include "support/program_sandbox.hpp"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

namespace tavrell_downloader::test_support {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view application_name = "tvx-invoice-downloader";
constexpr std::string_view invoice_folder_name = "Tavrell";
constexpr std::string_view menu_question = "What would you like to do?";
constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";

}  // namespace

std::string canary_password() {
  std::random_device random;
  return fmt::format("canary-{:08x}{:08x}", random(), random());
}

std::optional<ChildUser> unknown_user() {
  if (::geteuid() != 0) return std::nullopt;
  for (uid_t id = 61'000; id < 62'000; ++id) {
    if (::getpwuid(id) == nullptr && ::getgrgid(id) == nullptr) return ChildUser{id, id};
  }
  return std::nullopt;
}

ProgramSandbox::ProgramSandbox(std::string portal_base_url, std::string portal_ca_file) {
  fs::create_directories(home());
  const char* path = std::getenv("PATH");
  environment_ = {
      {"HOME", home().string()},
      {"XDG_DATA_HOME", (root() / "data").string()},
      {"XDG_CONFIG_HOME", (root() / "config").string()},
      {"TVX_TEST_PORTAL_URL", std::move(portal_base_url)},
      {"TVX_TEST_PORTAL_CA", std::move(portal_ca_file)},
      {"PATH", path == nullptr ? "/usr/bin:/bin" : path},
      // No file browser may pop up on the machine running the tests.
      {"DISPLAY", std::nullopt},
  };
}

paths::AppPaths ProgramSandbox::app_paths() const {
  return paths::AppPaths(root() / "data" / application_name, downloads_dir() / invoice_folder_name);
}

void ProgramSandbox::set_environment(std::string name, std::optional<std::string> value) {
  environment_.emplace_back(std::move(name), std::move(value));
}

void ProgramSandbox::run_as(ChildUser user) {
  const auto hand_over = [&](const fs::path& path) {
    if (::lchown(path.c_str(), user.uid, user.gid) != 0) throw std::runtime_error("lchown failed: " + path.string());
  };
  hand_over(root());
  for (const auto& entry : fs::recursive_directory_iterator(root())) hand_over(entry.path());
  user_ = user;
  set_environment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root() / "no-bus").string());
}

PtyOptions ProgramSandbox::pty_options() const {
  PtyOptions options;
  options.columns = 120;
  options.environment = environment_;
  options.user = user_;
  return options;
}

ProgramRun::ProgramRun(const std::string& program, const ProgramSandbox& sandbox)
    : ProgramRun(program, sandbox.pty_options()) {}

ProgramRun::ProgramRun(const std::string& program, PtyOptions options)
    : ProgramRun(program, {}, std::move(options)) {}

ProgramRun::ProgramRun(const std::string& program, std::vector<std::string> arguments, PtyOptions options)
    : process_(PtyProcess::run_program(program, std::move(arguments), std::move(options))) {}

bool ProgramRun::expect_next(std::string_view text, std::chrono::milliseconds deadline) {
  std::size_t found = std::string::npos;
  const bool seen = process_.wait_until(
      [&] {
        found = strip_escape_sequences(process_.output()).find(text, cursor_);
        return found != std::string::npos;
      },
      deadline);
  if (!seen) {
    ADD_FAILURE() << "never saw \"" << text << "\" after:\n" << unread_text();
    return false;
  }
  cursor_ = found + text.size();
  return true;
}

bool ProgramRun::answer(std::string_view prompt, std::string_view answer) {
  if (!expect_next(prompt)) return false;
  process_.send(answer);
  process_.send(NamedKey::Enter);
  return true;
}

bool ProgramRun::sign_in(std::string_view identifier, std::string_view password) {
  return answer("Customer number or email:", identifier) && answer("Password:", password);
}

bool ProgramRun::choose(std::string_view label) {
  if (!expect_next(menu_help)) return false;
  process_.send(label);
  // The menu shows the whole label in its filter, above its help line, before Enter goes:
  // the cursor then passes every frame of this menu, however the program groups its
  // redraws, and the line found after Enter is the answer itself. A later choose() can
  // only find the help line of a menu opened after this one ended.
  const std::string line = fmt::format("{} {}", menu_question, label);
  if (!expect_next(line) || !expect_next(menu_help)) return false;
  process_.send(NamedKey::Enter);
  return expect_next(line);
}

ExitStatus ProgramRun::exit() {
  if (!choose("Exit")) return {};
  return process_.wait_for_exit();
}

std::string ProgramRun::text() const { return strip_escape_sequences(process_.output()); }

std::string ProgramRun::unread_text() const {
  const std::string all = text();
  return cursor_ < all.size() ? all.substr(cursor_) : std::string();
}

}  // namespace tavrell_downloader::test_support
