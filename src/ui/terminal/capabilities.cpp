#include "ui/terminal/capabilities.hpp"

#include <cstdlib>
#include <string_view>

#include "platform/terminal.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr int fallback_columns = 80;

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

}  // namespace

Capabilities error_output_capabilities() {
  const bool dumb = environment("TERM") == "dumb" || !platform::error_output_is_terminal();
  return Capabilities{.colour = !dumb && environment("NO_COLOR").empty(), .cursor_movement = !dumb};
}

int current_columns() { return platform::terminal_columns().value_or(fallback_columns); }

}  // namespace tavrell_downloader::ui::terminal
