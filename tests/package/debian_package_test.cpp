// The Debian package as a user's machine meets it: what it installs, what dpkg reads from
// it, what lintian says about it, its manual page, and the packaged program itself started
// on a pseudo-terminal. ctest makes the package from this build tree once, before these
// tests (the "package.build" test), into TAVRELL_PACKAGE_DIR.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "credentials/keyring_credential_store.hpp"
#include "support/file_text.hpp"
#include "support/program_sandbox.hpp"
#include "support/pty_driver.hpp"
#include "support/session_entry_lock.hpp"
#include "support/file_text.hpp"
#include "support/spawned_process.hpp"
#include "support/temp_dir.hpp"
#include "ui/menu_choice.hpp"

namespace tavrell_downloader {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view package_name = "tvx-invoice-downloader";
constexpr std::string_view installed_program = "usr/bin/tvx-invoice-downloader";
constexpr std::string_view manual_page = "usr/share/man/man1/tvx-invoice-downloader.1.gz";

// Runs a command to its end; its standard error is merged into the output that comes back.
tavrell_test::ProcessOutcome run(const std::vector<std::string>& command,
                                 std::vector<std::string> environment = tavrell_test::current_environment()) {
  std::vector<std::string> argv = {"sh", "-c", "\"$@\" 2>&1", "sh"};
  argv.insert(argv.end(), command.begin(), command.end());
  return tavrell_test::run_process(argv, environment, {}, 120s);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path expected = fs::path(TAVRELL_PACKAGE_DIR) /
                              fmt::format("{}_{}_{}.deb", package_name, TAVRELL_VERSION, architecture());
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing: ctest makes it in the test package.build";
    deb_ = expected.string();
  }

  static std::string architecture() {
    const auto outcome = tavrell_test::run_process({"dpkg", "--print-architecture"},
                                                   tavrell_test::current_environment(), {}, 30s);
    const std::vector<std::string> lines = lines_of(outcome.output);
    return lines.empty() ? std::string() : lines.front();
  }

  // The package unpacked as dpkg would install it, below a fresh folder.
  fs::path unpack() {
    const auto outcome = run({"dpkg-deb", "-x", deb_, root_.path().string()});
    EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
    return root_.path();
  }

  std::string deb_;
  testing::TempDir root_;
};

TEST_F(DebianPackage, InstallsTheProgramItsManualPageAndDocumentsAndNothingElse) {
  const auto contents = run({"dpkg-deb", "-c", deb_});
  ASSERT_EQ(contents.exit_status, 0) << contents.output;

  // Every file, not only the expected ones: a test executable or the test-portal build that
  // slipped into the install rules shows up here.
  std::vector<std::string> files;
  for (const std::string& line : lines_of(contents.output)) {
    if (line.empty() || line.front() == 'd') continue;
    const std::size_t path = line.find("./");
    ASSERT_NE(path, std::string::npos) << line;
    files.push_back(line.substr(path + 2));
  }
  std::sort(files.begin(), files.end());
  const std::vector<std::string> expected = {
      std::string(installed_program),
      "usr/lib/systemd/user/tvx-invoice-downloader.service",
      "usr/lib/systemd/user/tvx-invoice-downloader.timer",
      "usr/share/doc/tvx-invoice-downloader/README.md",
      "usr/share/doc/tvx-invoice-downloader/changelog.Debian.gz",
      "usr/share/doc/tvx-invoice-downloader/changelog.gz",
      "usr/share/doc/tvx-invoice-downloader/copyright",
      std::string(manual_page),
  };
  EXPECT_EQ(files, expected) << contents.output;
}

// The README a user's machine gets is the users' part of the project's README: what the
// program does and how to live with it, without the commands that build and test it.
TEST_F(DebianPackage, InstallsTheUsersReadme) {
  const std::string readme =
      testing::read_file_text(unpack() / "usr/share/doc/tvx-invoice-downloader/README.md");
  for (const std::string_view section :
       {"# tvx-invoice-downloader\n", "## First run", "## Where files go", "## Your login", "## Proxies",
        "## Troubleshooting", "## Uninstall", "## Licence", "Cached orders:"}) {
    EXPECT_TRUE(readme.contains(section)) << section << " is missing:\n" << readme;
  }
  for (const std::string_view developers_only : {"scripts/", "## Developing", "<!--"}) {
    EXPECT_FALSE(readme.contains(developers_only)) << developers_only << " is in:\n" << readme;
  }
}

// The licence's text in Debian's copyright file is the project's LICENSE, word for word.
TEST_F(DebianPackage, CopyrightNamesTheMitLicenceOfTheRepository) {
  const std::string license = testing::read_file_text(fs::path(TAVRELL_SOURCE_DIR) / "LICENSE");
  ASSERT_TRUE(license.starts_with("MIT License\n\nCopyright (c) 2026-2027 the tvx-invoice-downloader authors\n"))
      << license;
  const std::string copyright = testing::read_file_text(unpack() / "usr/share/doc/tvx-invoice-downloader/copyright");
  EXPECT_TRUE(copyright.contains("Copyright: 2026-2027 the tvx-invoice-downloader authors\nLicense: Expat\n"))
      << copyright;
  // Debian's form: one space before each line, "." for an empty one.
  std::string permission = license.substr(license.find("Permission is hereby granted"));
  std::string expected = " ";
  for (const char c : permission.substr(0, permission.size() - 1)) {
    expected += c;
    if (c == '\n') expected += ' ';
  }
  std::size_t blank = 0;
  while ((blank = expected.find("\n \n", blank)) != std::string::npos) expected.replace(blank, 3, "\n .\n");
  EXPECT_TRUE(copyright.contains("License: Expat\n" + expected + "\n")) << copyright;
}

TEST_F(DebianPackage, ControlFieldsNameTheVersionSectionAndComputedDependencies) {
  struct Field {
    std::string_view name;
    std::string_view contains;
  };
  // The dependencies come from dpkg-shlibdeps; two libraries the program cannot start without
  // stand for the whole list.
  const std::vector<Field> fields = {
      {"Package", package_name}, {"Version", TAVRELL_VERSION}, {"Section", "utils"},
      {"Depends", "libcurl4"},   {"Depends", "libsecret-1-0"}, {"Maintainer", "@"},
      // What the program works better with: folder opening, a Secret Service for the
      // login, the public root certificates.
      {"Recommends", "xdg-utils"}, {"Recommends", "gnome-keyring | libkf5wallet-bin | keepassxc"},
      {"Recommends", "ca-certificates"},
  };
  for (const Field& field : fields) {
    const auto value = run({"dpkg-deb", "--field", deb_, std::string(field.name)});
    ASSERT_EQ(value.exit_status, 0) << value.output;
    EXPECT_NE(value.output.find(field.contains), std::string::npos) << field.name << ": " << value.output;
  }
}

TEST_F(DebianPackage, LintianFindsNoErrorsAndNoWarnings) {
  const auto outcome = run({"lintian", "--fail-on", "error,warning", deb_});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
}

TEST_F(DebianPackage, ManualPageRendersWithoutWarningsAndDescribesTheMenu) {
  const fs::path page = unpack() / manual_page;
  std::vector<std::string> environment = tavrell_test::current_environment();
  tavrell_test::set_variable(environment, "MANWIDTH", "80");

  const auto warnings = tavrell_test::run_process(
      {"sh", "-c", "man --warnings -l \"$1\" 2>&1 >/dev/null", "sh", page.string()}, environment, {}, 60s);
  EXPECT_EQ(warnings.exit_status, 0);
  EXPECT_EQ(warnings.output, "");

  const auto rendered = run({"man", "-l", page.string()}, environment);
  ASSERT_EQ(rendered.exit_status, 0) << rendered.output;
  for (const std::string_view heading :
       {"NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_NE(rendered.output.find(fmt::format("\n{}\n", heading)), std::string::npos) << heading;
  }
  // The header carries the version, and the date of the release in Debian's changelog, not
  // the day of the build.
  const auto header = run({"sh", "-c", "zcat \"$1\" | grep '^\\.TH'", "sh", page.string()});
  const auto release = run({"sh", "-c", "date -u -d \"$(dpkg-parsechangelog -l \"$1\" -SDate)\" +%F", "sh",
                            std::string(TAVRELL_SOURCE_DIR) + "/packaging/debian/changelog"});
  ASSERT_EQ(release.exit_status, 0) << release.output;
  EXPECT_EQ(header.output, fmt::format(".TH \"tvx-invoice-downloader\" \"1\" \"{}\" \"tvx-invoice-downloader {}\"\n",
                                       lines_of(release.output).front(), TAVRELL_VERSION));
  // The page explains each entry of the menu under the label the program shows.
  for (const ui::MenuChoice choice : ui::menu_choices) {
    EXPECT_NE(rendered.output.find(ui::menu_choice_label(choice)), std::string::npos)
        << ui::menu_choice_label(choice);
  }
}

// The option names a text lists: every "--name" and "-x" at the start of a line (after
// indentation) or after a comma that follows one.
std::vector<std::string> listed_options(const std::string& text) {
  std::vector<std::string> options;
  for (const std::string& line : lines_of(text)) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos || line[start] != '-') continue;
    std::size_t at = start;
    while (at < line.size() && line[at] == '-') {
      const std::size_t end = line.find_first_of(" ,=", at);
      options.push_back(line.substr(at, end - at));
      if (end == std::string::npos || line[end] != ',') break;
      at = line.find_first_not_of(' ', end + 1);
      if (at == std::string::npos) break;
    }
  }
  std::sort(options.begin(), options.end());
  return options;
}

// What the packaged program's --help lists is what its manual page's OPTIONS explain.
TEST_F(DebianPackage, HelpAndManualPageListTheSameOptions) {
  const fs::path root = unpack();
  const auto help = tavrell_test::run_process({(root / installed_program).string(), "--help"},
                                              tavrell_test::current_environment(), {}, 30s);
  ASSERT_EQ(help.exit_status, 0) << help.output;
  const std::size_t options_start = help.output.find("\nOptions:\n");
  const std::size_t options_end = help.output.find("\n\n", options_start + 1);
  ASSERT_NE(options_start, std::string::npos) << help.output;
  const std::vector<std::string> in_help =
      listed_options(help.output.substr(options_start, options_end - options_start));

  std::vector<std::string> environment = tavrell_test::current_environment();
  tavrell_test::set_variable(environment, "MANWIDTH", "80");
  const auto rendered = run({"man", "-l", (root / manual_page).string()}, environment);
  ASSERT_EQ(rendered.exit_status, 0) << rendered.output;
  const std::size_t section_start = rendered.output.find("\nOPTIONS\n");
  const std::size_t section_end = rendered.output.find("\nEXIT STATUS\n");
  ASSERT_NE(section_start, std::string::npos) << rendered.output;
  const std::vector<std::string> in_manual =
      listed_options(rendered.output.substr(section_start, section_end - section_start));

  EXPECT_EQ(in_help, (std::vector<std::string>{"--download-new", "--download-year", "--help", "--quiet", "--version",
                                                "-h", "-q"}));
  EXPECT_EQ(in_manual, in_help) << rendered.output;
}

// The schedulers' units as the package ships them: a daily timer that catches up on a
// missed day at a spread-out time, starting a quiet one-shot download; nothing enabled.
TEST_F(DebianPackage, SystemdUserUnitsRunAQuietDailyDownloadAndPassVerification) {
  struct Case {
    std::string unit;
    std::vector<std::string> lines;  // each one of the unit's lines
  };
  const Case cases[] = {
      {"tvx-invoice-downloader.service",
       {"Type=oneshot", "ExecStart=/usr/bin/tvx-invoice-downloader --download-new --quiet",
        "Documentation=man:tvx-invoice-downloader(1)"}},
      {"tvx-invoice-downloader.timer",
       {"OnCalendar=daily", "Persistent=true", "RandomizedDelaySec=3h", "WantedBy=timers.target"}},
  };
  const fs::path root = unpack();
  const fs::path unit_dir = root / "usr/lib/systemd/user";
  // systemd-analyze checks that ExecStart's program exists and that the manual page opens:
  // the copies it verifies name the unpacked program, and man looks in the unpacked pages.
  const testing::TempDir verified;
  std::vector<std::string> verify = {"systemd-analyze", "--user", "verify"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    std::string text = testing::read_file_text(unit_dir / c.unit);
    const std::vector<std::string> unit_lines = lines_of(text);
    for (const std::string& line : c.lines) {
      EXPECT_NE(std::find(unit_lines.begin(), unit_lines.end(), line), unit_lines.end()) << line << " in\n" << text;
    }
    const std::string packaged_program = "/" + std::string(installed_program);
    if (const std::size_t at = text.find(packaged_program); at != std::string::npos) {
      text.replace(at, packaged_program.size(), (root / installed_program).string());
    }
    testing::write_file_text(verified / c.unit, text);
    verify.push_back((verified / c.unit).string());
  }
  std::vector<std::string> environment = tavrell_test::current_environment();
  tavrell_test::set_variable(environment, "MANPATH", (root / "usr/share/man").string());
  // The user manager's runtime folder, which a build machine's root session may lack.
  const testing::TempDir runtime;
  tavrell_test::set_variable(environment, "XDG_RUNTIME_DIR", runtime.path().string());
  const auto outcome = run(verify, environment);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.output;
  EXPECT_EQ(outcome.output, "");
  // Enabling is each user's choice: the package brings no link that would do it.
  EXPECT_FALSE(fs::exists(root / "etc/systemd/user")) << "the package enables a unit";
}

TEST_F(DebianPackage, PackagedProgramAsksForTheLoginAndLeavesOnEscape) {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
    GTEST_SKIP() << "needs a session bus with a Secret Service; scripts/test provides one";
  }
  const fs::path program = unpack() / installed_program;
  // With no saved login the program asks for one; the lock keeps the other tests that use the
  // session's one login entry away meanwhile.
  testing::SessionEntryLock lock;
  credentials::KeyringCredentialStore store;
  ASSERT_TRUE(store.remove());

  testing::TempDir home;
  test_support::PtyOptions options;
  options.environment = {
      {"HOME", home.path().string()},
      {"XDG_DATA_HOME", (home / "data").string()},
      {"XDG_CONFIG_HOME", (home / "config").string()},
      {"DISPLAY", std::nullopt},
  };
  test_support::ProgramRun run(program.string(), options);
  ASSERT_TRUE(run.expect_next("Tavrell login check"));
  ASSERT_TRUE(run.expect_next("Customer number or email:"));
  run.process().send(test_support::NamedKey::Escape);
  const test_support::ExitStatus status = run.process().wait_for_exit();
  EXPECT_EQ(status.code, 0) << run.text();
}

}  // namespace
}  // namespace tavrell_downloader
