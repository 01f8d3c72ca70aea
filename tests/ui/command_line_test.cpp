// The command line as the parser reads it; what each outcome makes the program do is
// checked through the real program in unattended_e2e_test.cpp.
#include "ui/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrell_downloader::ui {
namespace {

// Runs argument lists, given without a program name, through parse_command_line and checks both
// sides of its result. One table holds forms that must give a Command, the other forms that must
// give a UsageError with its exact text. The parse helper passes 2026 as the latest year, so the
// accepted range and its message stay the same whatever the date of the run.
constexpr std::int32_t max_year = 2026;

std::expected<Command, UsageError> parse(const std::vector<const char*>& arguments) {
  return parse_command_line(arguments, max_year);
}

TEST(CommandLine, ReadsEveryRunnableForm) {
  struct Case {
    std::vector<const char*> arguments;
    Command expected;
  };
  // An empty list means the interactive start. Help wins even beside an unknown argument, a
  // repeated flag counts once, and --quiet may stand before or after the download option.
  const Case cases[] = {
      {{}, InteractiveStart{}},
      {{"--help"}, ShowHelp{}},
      {{"-h"}, ShowHelp{}},
      {{"--bogus", "--help"}, ShowHelp{}},
      {{"--version"}, ShowVersion{}},
      {{"--download-new"}, UnattendedCommand{std::nullopt, false}},
      {{"--download-new", "--download-new"}, UnattendedCommand{std::nullopt, false}},
      {{"--download-new", "-q"}, UnattendedCommand{std::nullopt, true}},
      {{"--quiet", "--download-new"}, UnattendedCommand{std::nullopt, true}},
      {{"--download-year", "2024"}, UnattendedCommand{2024, false}},
      {{"--download-year=2024", "--quiet"}, UnattendedCommand{2024, true}},
      // Read as the year prompt reads a year.
      {{"--download-year", " +2026 "}, UnattendedCommand{2026, false}},
      {{"--download-year", "1"}, UnattendedCommand{1, false}},
  };
  for (const Case& c : cases) {
    // front() on an empty vector is undefined, so the interactive case needs its own label.
    SCOPED_TRACE(c.arguments.empty() ? "no arguments" : c.arguments.front());
    const auto command = parse(c.arguments);
    ASSERT_TRUE(command) << command.error().problem;
    EXPECT_EQ(command->index(), c.expected.index());
    // Only UnattendedCommand has fields to compare; for the others the index settles it. If the
    // parser chose another alternative, std::get throws and the test fails.
    if (const auto* unattended = std::get_if<UnattendedCommand>(&c.expected)) {
      EXPECT_EQ(std::get<UnattendedCommand>(*command), *unattended);
    }
  }
}

TEST(CommandLine, NamesTheProblemOfEveryOtherForm) {
  struct Case {
    std::vector<const char*> arguments;
    std::string problem;
  };
  // 2027 is one past the limit, and -5 must reach the range check as a value instead of being
  // refused as an unknown option.
  const Case cases[] = {
      {{"--bogus"}, "The following argument was not expected: --bogus"},
      {{"-x"}, "The following argument was not expected: -x"},
      {{"2024"}, "The following argument was not expected: 2024"},
      {{"--download-year"}, "--download-year: 1 required YEAR missing"},
      {{"--download-year", "MMXXIV"}, "--download-year: Enter a calendar year as a number."},
      {{"--download-year", "2027"}, "--download-year: Enter a year from 1 through 2026."},
      {{"--download-year", "-5"}, "--download-year: Enter a year from 1 through 2026."},
      {{"--download-year", "2024", "--download-year", "2024"},
       "--download-year: At Most 1 required but received 2"},
      {{"--download-year", "2024", "--download-new"}, "--download-new and --download-year cannot be used together."},
      {{"-q"}, "--quiet needs --download-new or --download-year."},
      // A flag's value would otherwise read "no" as the flag's absence and start the menu.
      {{"--download-new=no"}, "download-new was given a disallowed flag override"},
      {{"--quiet=false", "--download-new"}, "quiet was given a disallowed flag override"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    const auto command = parse(c.arguments);
    // error() may only be read when there is no value, so a wrongly accepted form has to stop
    // here.
    ASSERT_FALSE(command);
    EXPECT_EQ(command.error().problem, c.problem);
  }
}

}  // namespace
}  // namespace tavrell_downloader::ui
