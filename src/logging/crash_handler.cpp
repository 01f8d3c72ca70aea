#include "logging/crash_handler.hpp"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "logging/log_status.hpp"
#include "logging/logging_guard.hpp"
#include "logging/panic.hpp"
#include "platform/stack_trace.hpp"
#include "text/path_text.hpp"
#include "logging/write_stderr.hpp"
#include "platform/fatal_signals.hpp"

// The crash path runs where the program is already broken, possibly inside a signal
// handler. Only the registered cleanups, the bookkeeping below (lock-free atomics) and the
// error-stream writes are async-signal-safe. Capturing and resolving the stack trace,
// formatting the record and writing it through the log writer allocate memory and take no
// lock but the writer's (tried, never waited for): a crash inside the allocator could
// still hang there, which is why a watchdog ends the process if reporting takes too long.
namespace tavrell_downloader::logging {

using platform::CapturedStack;
using platform::SourcePosition;

namespace {

constexpr std::size_t max_crash_cleanups = 8;
constexpr unsigned watchdog_seconds = 30;

constexpr std::string_view stopped_text = "The application stopped unexpectedly.";
constexpr std::string_view not_written_text = "Crash details could not be written to the application log.";

std::array<std::atomic<CrashCleanup>, max_crash_cleanups> crash_cleanups{};
std::atomic<std::size_t> crash_cleanup_count{0};

// The crash handler's own copy of the log status, kept for the rest of the process.
std::atomic<const LogStatus*> crash_status{nullptr};

std::atomic<std::thread::id> crashing_thread{};
std::atomic<bool> stderr_report_started{false};

static_assert(std::atomic<CrashCleanup>::is_always_lock_free);
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

void run_crash_cleanups() noexcept {
  for (std::size_t i = crash_cleanup_count.load(); i > 0; --i) {
    if (const CrashCleanup cleanup = crash_cleanups[i - 1].load()) cleanup();
  }
}

// What can still be said when reporting itself went wrong: needs no memory.
void report_without_details() noexcept {
  if (stderr_report_started.exchange(true)) return;
  write_stderr(stopped_text);
  write_stderr(not_written_text);
}

// Reporting did not finish in time.
void on_watchdog_timeout() noexcept {
  report_without_details();
  platform::end_with_signal(platform::abort_signal());
}

bool write_crash_record(const LogStatus* status, std::string_view record) {
  if (status == nullptr || !status->writer) return false;
  const auto written = status->writer->try_write(record);
  // Each line reaches the operating system as it is written: there is nothing to flush.
  // A failure earlier in the run also means the log cannot be trusted to hold the record.
  return written && *written && !status->failed->load();
}

void report_crash(const std::optional<SourcePosition>& known_site, void* fault_address) {
  const LogStatus* status = crash_status.load();
  bool written = false;
  try {
    const CapturedStack stack = platform::capture_stack_trace(fault_address, __FILE__);
    const SourcePosition site = known_site.value_or(
        stack.failure_site.value_or(SourcePosition{"<unknown>", 0, 0}));
    written = write_crash_record(
        status, fmt::format("ERROR application panicked at {}:{}:{}\n{}\n", site.file, site.line,
                            site.column, stack.text));
  } catch (...) {
    // Out of memory or a resolver failure: the details are not written.
  }

  if (stderr_report_started.exchange(true)) return;
  write_stderr(stopped_text);
  if (written && status->directory) {
    try {
      write_stderr(fmt::format("Crash details were written to {}.", text::path_to_text(*status->directory)));
      return;
    } catch (...) {
      // Fall through to the line that needs no memory.
    }
  }
  write_stderr(not_written_text);
}

// Runs on the failing thread. Returns when the caller should end the process; a second
// failure on another thread waits here for the first report to end the process.
void handle_crash(const std::optional<SourcePosition>& known_site, void* fault_address) noexcept {
  std::thread::id none{};
  if (!crashing_thread.compare_exchange_strong(none, std::this_thread::get_id())) {
    // A failure inside the crash handler itself ends the process at once.
    if (none == std::this_thread::get_id()) {
      report_without_details();
      return;
    }
    while (true) std::this_thread::sleep_for(std::chrono::hours{1});
  }
  run_crash_cleanups();
  platform::start_crash_watchdog(watchdog_seconds, on_watchdog_timeout);
  report_crash(known_site, fault_address);
}

// A fatal signal carries no source position. The best available is the innermost frame of
// the program's own code, read from the debug information, starting at the failing
// instruction where the platform tells it: the faulting line itself for an invalid access,
// the caller of abort() for an abort.
void on_fatal_signal(int, void* fault_address) { handle_crash(std::nullopt, fault_address); }

// An exception nobody caught (or one thrown through noexcept): the language records no
// throw site, so the best available is the innermost frame of the program's own code below
// std::terminate; the stack is not unwound before terminate, so that is the throwing line.
[[noreturn]] void on_terminate() noexcept {
  handle_crash(std::nullopt, nullptr);
  platform::end_with_signal(platform::abort_signal());
}

}  // namespace

void add_crash_cleanup(CrashCleanup cleanup) {
  const std::size_t slot = crash_cleanup_count.load();
  if (slot == max_crash_cleanups) panic("room for crash cleanups exhausted");
  crash_cleanups[slot].store(cleanup);
  crash_cleanup_count.store(slot + 1);
}

void panic(std::string_view, std::source_location where) {
  handle_crash(SourcePosition{where.file_name(), where.line(), where.column()}, nullptr);
  platform::end_with_signal(platform::abort_signal());
}

void LoggingGuard::install_panic_hook() const {
  auto copy = std::make_unique<const LogStatus>(status());
  const LogStatus* expected = nullptr;
  // The first installation's status stays; the handler may read it at any moment.
  if (crash_status.compare_exchange_strong(expected, copy.get())) static_cast<void>(copy.release());
  std::set_terminate(on_terminate);
  platform::install_fatal_signal_handler(on_fatal_signal);
}

}  // namespace tavrell_downloader::logging
