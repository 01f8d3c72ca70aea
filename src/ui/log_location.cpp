#include "ui/log_location.hpp"

#include <fmt/format.h>

#include <filesystem>

#include "logging/log_status.hpp"
#include "platform/standard_error.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::ui {
namespace {

void print_details_line(const std::filesystem::path& directory) {
  platform::write_standard_error_line(
      fmt::format("More details are available in {}.", text::path_to_text(directory)));
}

}  // namespace

void print_log_location(const logging::LoggingGuard& guard) {
  if (const auto directory = guard.log_directory()) {
    print_details_line(*directory);
  } else {
    platform::write_standard_error_line("Application logging is unavailable.");
  }
}

void print_log_hint() {
  if (const auto directory = logging::available_log_directory()) print_details_line(*directory);
}

}  // namespace tavrell_downloader::ui
