#include "ui/folder_sync_report.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "logging/event.hpp"
#include "platform/folder_sync_failures.hpp"
#include "platform/standard_error.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::ui";

}  // namespace

void report_folder_sync_failures() {
  for (const auto& failure : platform::take_new_folder_sync_failures()) {
    const std::string folder = text::path_to_text(failure.folder);
    if (platform::is_folder_sync_unsupported(failure.cause)) {
      logging::debug(log_target, "folder sync not supported", {{"folder", logging::text(folder)}});
      continue;
    }
    logging::warn(log_target, "folder sync failed",
                  {{"folder", logging::text(folder)}, {"os_error", static_cast<std::int64_t>(failure.cause.value())}});
    platform::write_standard_error_line(fmt::format(
        "Warning: Could not force the folder {} to stable storage; files saved there may not survive a power failure.",
        folder));
  }
}

}  // namespace tavrell_downloader::ui
