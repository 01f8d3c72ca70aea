#include "ui/command_line.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <vector>

#include "platform/standard_error.hpp"
#include "ui/parse_year.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view program_name = "tvx-invoice-downloader";
constexpr std::string_view version_text = "tvx-invoice-downloader " TAVRELL_VERSION;

constexpr std::string_view description =
    "Downloads invoice PDFs from the Tavrell customer portal into one folder per\n"
    "year below the Downloads folder. Without options it asks for the login and\n"
    "shows a menu. The download options run without a question, for scripts and\n"
    "schedulers, with the login an earlier run at the terminal saved.\n";

constexpr std::string_view exit_statuses =
    "Exit status of a run with a download option:\n"
    "  0    the run completed; every planned invoice was saved (or nothing was new)\n"
    "  1    the run stopped on an error (portal, network, folders, history)\n"
    "  2    usage error\n"
    "  3    the run completed, but at least one invoice failed\n"
    "  4    no usable saved login: none saved, rejected, or the credential store is\n"
    "       locked or unavailable\n"
    "  5    another copy of the program is running\n"
    "  130, 143, 129\n"
    "       interrupted by Ctrl+C, SIGTERM, SIGHUP";

// Where the parser puts what it read.
struct Parsed {
  bool download_new = false;
  std::optional<std::string> download_year;
  bool quiet = false;
};

// The options, described once for parsing and for the help text. CLI11 writes straight
// into `parsed`, so the parser must not outlive it.
std::unique_ptr<CLI::App> make_parser(Parsed& parsed, std::int32_t max_year) {
  auto app = std::make_unique<CLI::App>(std::string(description), std::string(program_name));
  app->get_formatter()->column_width(26);
  // A flag given a value ("--download-new=no") is refused rather than read as its negation,
  // which would turn a scheduled download into an interactive start.
  app->add_flag("--download-new", parsed.download_new,
                "Save the new invoices of recent orders; no questions.")
      ->disable_flag_override();
  app->add_option("--download-year", parsed.download_year,
                  "Save the unsaved invoices of YEAR; no questions.")
      ->type_name("YEAR")
      ->check(CLI::Validator(
          [max_year](const std::string& text) {
            const auto year = parse_year(text, max_year);
            return year ? std::string() : year.error();
          },
          "", "YEAR"));
  app->add_flag("-q,--quiet", parsed.quiet,
                "With a download option: print nothing on success.")
      ->disable_flag_override();
  // Set after the download options, so that the help lists what a user came for first.
  app->set_help_flag("-h,--help", "Show this help and exit.");
  app->set_version_flag("--version", std::string(version_text), "Show the version and exit.");
  app->footer(std::string(exit_statuses));
  return app;
}

std::expected<Command, UsageError> command_of(const Parsed& parsed, std::int32_t max_year) {
  if (parsed.download_new && parsed.download_year) {
    return std::unexpected(UsageError{"--download-new and --download-year cannot be used together."});
  }
  if (parsed.download_new) return UnattendedCommand{std::nullopt, parsed.quiet};
  if (parsed.download_year) {
    // The parser's check has accepted the text already.
    return UnattendedCommand{*parse_year(*parsed.download_year, max_year), parsed.quiet};
  }
  if (parsed.quiet) return std::unexpected(UsageError{"--quiet needs --download-new or --download-year."});
  return InteractiveStart{};
}

}  // namespace

std::expected<Command, UsageError> parse_command_line(std::span<const char* const> arguments, std::int32_t max_year) {
  Parsed parsed;
  const auto app = make_parser(parsed, max_year);
  std::vector<const char*> argv{program_name.data()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // CLI11 reports help, version and every mistake as an exception; they end here.
  try {
    app->parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return ShowHelp{};
  } catch (const CLI::CallForVersion&) {
    return ShowVersion{};
  } catch (const CLI::ParseError& error) {
    return std::unexpected(UsageError{error.what()});
  }
  return command_of(parsed, max_year);
}

std::string help_text() {
  Parsed unused;
  std::string text = make_parser(unused, 1)->help();
  // CLI11 ends the text with line breaks of its own; whoever prints it ends the line.
  while (text.ends_with('\n')) text.pop_back();
  return text;
}

std::string_view version_line() { return version_text; }

void print_usage_error(const UsageError& error) {
  platform::write_standard_error_line(error.problem);
  platform::write_standard_error_line(fmt::format("Try '{} --help'.", program_name));
}

}  // namespace tavrell_downloader::ui
