#include "ui/terminal/capabilities.hpp"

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
                      .unicode = platform::terminal_text_is_utf8()};
}

platform::TerminalSize current_size() { return platform::terminal_size().value_or(fallback_size); }

}  // namespace tavrell_downloader::ui::terminal
