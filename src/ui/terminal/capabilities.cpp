#include "ui/terminal/capabilities.hpp"

#include <cstdlib>
#include <string_view>

namespace tavrell_downloader::ui::terminal {
namespace {

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view{} : std::string_view{value};
}

}  // namespace

Capabilities capabilities_from_environment() {
  const bool dumb = environment("TERM") == "dumb";
  return Capabilities{.colour = !dumb && environment("NO_COLOR").empty(),
                      .cursor_movement = !dumb};
}

}  // namespace tavrell_downloader::ui::terminal
