#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paths/app_paths.hpp"
#include "support/pty_driver.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::test_support {

// A password that appears nowhere else, so that finding it anywhere proves a leak.
std::string canary_password();

// A user and group the system has no entry for, as a container started with a bare numeric
// user has: no name and no home folder in the password database. Nothing unless the tests
// run as root, who alone may start a program as another user.
std::optional<ChildUser> unknown_user();

// The folders and environment of the whole program, run as a user would run it but with
// nothing of the user's own: its own HOME (with the Downloads folder below it), XDG data
// and config folders, and the test portal's address and CA. The folders go with the object.
class ProgramSandbox {
 public:
  ProgramSandbox(std::string portal_base_url, std::string portal_ca_file);

  const std::filesystem::path& root() const { return dir_.path(); }
  std::filesystem::path home() const { return root() / "home"; }
  std::filesystem::path downloads_dir() const { return home() / "Downloads"; }
  // The program's folders as it resolves them in this sandbox.
  paths::AppPaths app_paths() const;

  // A variable set (or, with nullopt, removed) in every later run, after the sandbox's own,
  // so that it may replace one of them.
  void set_environment(std::string name, std::optional<std::string> value);

  // Later runs are `user`'s: the sandbox's folders as they are now become theirs, and with no
  // session bus of their own they reach no credential store.
  void run_as(ChildUser user);

  // The options of a run in this sandbox; callers may change further fields.
  PtyOptions pty_options() const;

 private:
  testing::TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment_;
  std::optional<ChildUser> user_;
};

// One run of the program on a pseudo-terminal, read the way a user reads it: each
// expectation waits for its text after everything expected before. A text that never comes
// is a test failure that shows what came instead.
class ProgramRun {
 public:
  ProgramRun(const std::string& program, const ProgramSandbox& sandbox);
  ProgramRun(const std::string& program, PtyOptions options);
  // `arguments` after the program's name, as for a program started through another (wine).
  ProgramRun(const std::string& program, std::vector<std::string> arguments, PtyOptions options);

  // Waits until `text` appears after the cursor and moves the cursor past it.
  bool expect_next(std::string_view text, std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Waits for `prompt`, then types `answer` and Enter.
  bool answer(std::string_view prompt, std::string_view answer);
  // Answers the two login prompts.
  bool sign_in(std::string_view identifier, std::string_view password);
  // Picks a menu entry by typing its label into the menu's filter.
  bool choose(std::string_view label);
  // Chooses "Exit" and waits for the program to end.
  ExitStatus exit();

  // Everything the program wrote, with the terminal's escape sequences removed.
  std::string text() const;
  // The part of text() after the cursor.
  std::string unread_text() const;

  PtyProcess& process() { return process_; }

 private:
  PtyProcess process_;
  std::size_t cursor_ = 0;
};

}  // namespace tavrell_downloader::test_support
