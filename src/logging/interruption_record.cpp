#include "logging/interruption_record.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <string_view>

#include "logging/level.hpp"
#include "logging/log_status.hpp"
#include "platform/interruption.hpp"

namespace tavrell_downloader::logging {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::logging";

}  // namespace

void record_interruption(int signal) noexcept {
  const LogStatus* status = LOG_STATUS.get();
  if (status == nullptr || !status->writer) return;
  using namespace std::chrono;
  // Plain arithmetic on the clock: the usual time formatting may take locks or memory.
  const auto now = time_point_cast<microseconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  const char* name = platform::interruption_signal_name(signal);
  std::array<char, 160> line{};
  const auto end = fmt::format_to_n(
      line.data(), line.size(), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z {} {}: run interrupted signal=SIG{}\n",
      static_cast<int>(date.year()), static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      time.hours().count(), time.minutes().count(), time.seconds().count(), time.subseconds().count(),
      level_label(Level::Warn), log_target, name == nullptr ? "?" : name);
  if (end.size > line.size()) return;
  static_cast<void>(status->writer->try_append_as_is(std::string_view(line.data(), end.size)));
}

}  // namespace tavrell_downloader::logging
