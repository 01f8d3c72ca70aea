#include <array>
#include <cstddef>
#include <utility>

#include "crash_test/crash_point.hpp"
#include "platform/kill_this_process.hpp"

namespace tavrell_downloader::crash_test {
namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, 9> names{
    "before_invoice_temporary_file", "after_first_invoice_chunk", "after_invoice_file_sync",
    "after_invoice_rename",          "after_invoice_folder_sync", "after_history_written",
    "after_history_file_sync",       "after_history_rename",      "after_history_folder_sync",
};
static_assert(std::to_underlying(CrashPoint::AfterHistoryFolderSync) + 1 == names.size());

CrashPoint fatal_point{};
unsigned passes_left = 0;

void kill_when_due(CrashPoint point) {
  if (point == fatal_point && --passes_left == 0) platform::kill_this_process();
}

}  // namespace

void kill_at_crash_point(CrashPoint point, unsigned occurrence) {
  fatal_point = point;
  passes_left = occurrence;
  detail::armed_action = occurrence == 0 ? nullptr : kill_when_due;
}

std::string_view crash_point_name(CrashPoint point) { return names[std::to_underlying(point)]; }

std::optional<CrashPoint> parse_crash_point(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<CrashPoint>(i);
  }
  return std::nullopt;
}

}  // namespace tavrell_downloader::crash_test
