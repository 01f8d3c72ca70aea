#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tavrell_downloader::ui {

// What the command line asks for.
struct InteractiveStart {};  // no arguments: the login prompts and the menu
struct ShowHelp {};
struct ShowVersion {};
// A run without a person: --download-new (no year) or --download-year.
struct UnattendedCommand {
  std::optional<std::int32_t> year;
  bool quiet = false;

  friend bool operator==(const UnattendedCommand&, const UnattendedCommand&) = default;
};
using Command = std::variant<InteractiveStart, ShowHelp, ShowVersion, UnattendedCommand>;

// A command line that cannot be run; `problem` is one line that names what is wrong.
struct UsageError {
  std::string problem;
};

// Reads the arguments after the program's name. A year is read as the year prompt reads
// it, from 1 through `max_year`.
std::expected<Command, UsageError> parse_command_line(std::span<const char* const> arguments, std::int32_t max_year);

// The --help text: usage, options, exit statuses; without a final line break.
std::string help_text();

// The --version line.
std::string_view version_line();

// The two lines a usage error ends with on standard error: the problem and where to look.
void print_usage_error(const UsageError& error);

}  // namespace tavrell_downloader::ui
