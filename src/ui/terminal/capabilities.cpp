#include "ui/terminal/capabilities.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/terminal.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr platform::TerminalSize fallback_size{.columns = 80, .rows = 24};

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

}  // namespace

Capabilities error_output_capabilities() {
  const bool dumb = environment("TERM") == "dumb" || !platform::error_output_is_terminal();
  return Capabilities{.colour = !dumb && environment("NO_COLOR").empty(),
                      .cursor_movement = !dumb,
                      .unicode = platform::terminal_text_is_utf8(),
                      .shared_screen = !dumb && platform::standard_output_is_redirected()};
}

void let_standard_output_through() {
  std::fflush(stdout);
  // Long enough for a reader such as tee, short enough not to be felt where the reader
  // takes its time.
  platform::wait_until_standard_output_is_read(std::chrono::milliseconds(250));
}

platform::TerminalSize current_size() { return platform::terminal_size().value_or(fallback_size); }

}  // namespace tavrell_downloader::ui::terminal
