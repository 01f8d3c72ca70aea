#include "logging/crash_handler.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "logging/event.hpp"
#include "logging/logging_guard.hpp"
#include "logging/panic.hpp"
#include "support/child_process.hpp"
#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

// Every crash happens in a child process, which the test then examines from outside: its
// error stream, how it ended, and what it left in the log folder.
namespace tavrell_downloader::logging {
namespace {

using namespace std::chrono;
using testing::read_file_text;

constexpr std::string_view stopped = "The application stopped unexpectedly.\n";
constexpr std::string_view not_written = "Crash details could not be written to the application log.\n";
constexpr std::string_view record_start = "ERROR application panicked at ";

const system_clock::time_point run_time = sys_days{year{2024} / 3 / 15} + 9h;

constexpr unsigned panic_line = __LINE__ + 1;
[[noreturn]] void broken_invariant() { panic("the plan lists an invoice twice"); }

void throw_error() { throw std::runtime_error("nobody catches this"); }
void (*volatile thrower)() = throw_error;

// Thrown through a noexcept boundary, as from a callback that must not throw. (The test
// framework around the child would catch an exception that simply left the test body.)
void call_without_exceptions() noexcept { thrower(); }

[[noreturn]] void escaping_exception() {
  call_without_exceptions();
  std::abort();
}

// Unchecked even in the sanitizer build, whose own report would otherwise end the child
// before the fault reaches the crash handler.
[[noreturn, gnu::no_sanitize("undefined", "address")]] void invalid_memory_access() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

[[noreturn]] void explicit_abort() { std::abort(); }

volatile int recursion_floor = -1;
int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth == recursion_floor) return 0;
  return recurse(depth + 1) + frame[0];
}

[[noreturn]] void stack_overflow() {
  static_cast<void>(recurse(0));
  std::abort();
}

struct Crash {
  std::string name;
  void (*crash)();
  int signal;
};

const Crash crashes[] = {
    {"broken invariant", broken_invariant, SIGABRT},
    {"escaping exception", escaping_exception, SIGABRT},
    {"invalid memory access", invalid_memory_access, SIGSEGV},
    {"abort", explicit_abort, SIGABRT},
    {"stack overflow", stack_overflow, SIGSEGV},
};

class CrashTest : public ::testing::Test {
 protected:
  // Runs `before_crash` and then `crash` in a child whose logging is set up in the log
  // folder with the crash handler installed.
  testing::ChildOutcome crash_child(void (*crash)(), const std::function<void(LoggingGuard&)>& before_crash = {}) {
    return testing::run_in_child([&] {
      const rlimit no_core_dump{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core_dump);
      LoggingGuard guard = init_at(log_folder);
      guard.install_panic_hook();
      if (before_crash) before_crash(guard);
      crash();
    });
  }

  std::string day_file_text() const {
    const auto date = calendar::format_iso_date(calendar::utc_date(system_clock::now()));
    return read_file_text(log_folder / ("tvx-invoice-downloader." + date + ".log"));
  }

  std::string written_to_log() const { return "Crash details were written to " + log_folder.string() + ".\n"; }

  testing::TempDir root;
  std::filesystem::path log_folder = root.path() / "logs";
};

TEST_F(CrashTest, WritesTheLocationAndStackTraceToTheLog) {
  for (const auto& c : crashes) {
    const testing::TempDir folder;
    log_folder = folder.path() / "logs";
    const auto outcome = crash_child(c.crash);

    EXPECT_EQ(outcome.signal, c.signal) << c.name;
    EXPECT_EQ(outcome.standard_error, std::string{stopped} + written_to_log()) << c.name;
    const std::string log = day_file_text();
    const auto record = log.find(record_start);
    ASSERT_NE(record, std::string::npos) << c.name << "\n" << log;
    // The location is the crashing function in this file, whichever way it failed.
    EXPECT_EQ(log.substr(record + record_start.size(), std::string_view{__FILE__}.size() + 1),
              std::string{__FILE__} + ":")
        << c.name << "\n" << log.substr(record, 400);
    EXPECT_NE(log.find("Stack trace", record), std::string::npos) << c.name;
    EXPECT_TRUE(log.ends_with("\n")) << c.name;
    EXPECT_EQ(log.find("nobody catches this"), std::string::npos) << "the failure's message stays out";
  }
}

TEST_F(CrashTest, APanicRecordsItsCallersExactPosition) {
  const auto outcome = crash_child(broken_invariant);
  EXPECT_EQ(outcome.signal, SIGABRT);
  const std::string expected = std::string{record_start} + __FILE__ + ":" + std::to_string(panic_line) + ":";
  EXPECT_NE(day_file_text().find(expected), std::string::npos) << day_file_text();
}

TEST_F(CrashTest, SaysTheDetailsAreMissingWhenLoggingIsUnavailable) {
  testing::write_file_text(log_folder, "a file where the log folder belongs");
  for (const auto& c : crashes) {
    const auto outcome = crash_child(c.crash);
    EXPECT_EQ(outcome.signal, c.signal) << c.name;
    EXPECT_EQ(outcome.standard_error,
              "Warning: application logging is unavailable.\n" + std::string{stopped} + std::string{not_written})
        << c.name;
  }
}

// The writer's lock is held by the very thread that fails: the handler must not wait for it.
TEST_F(CrashTest, ACrashInsideALogWriteDoesNotHang) {
  const auto outcome = testing::run_in_child([&] {
    const rlimit no_core_dump{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core_dump);
    static bool armed = false;
    auto guard = init_in(log_folder, [] {
      if (armed) panic("the clock broke inside a log write");
      return system_clock::now();
    });
    if (!guard) ::_exit(100);
    guard->install_panic_hook();
    armed = true;
    info("tavrell_downloader::ui", "login started");
  });
  EXPECT_EQ(outcome.signal, SIGABRT);
  EXPECT_EQ(outcome.standard_error, std::string{stopped} + std::string{not_written});
  EXPECT_EQ(day_file_text().find(record_start), std::string::npos);
}

// A log that has already lost lines is no place to send the user, even if the record fits.
TEST_F(CrashTest, SaysTheDetailsAreMissingAfterAnEarlierLogFailure) {
  const auto outcome = testing::run_in_child([&] {
    static system_clock::time_point now = run_time;
    auto guard = init_in(log_folder, [] { return now; });
    if (!guard) ::_exit(100);
    guard->install_panic_hook();
    std::filesystem::remove(log_folder / "tvx-invoice-downloader.2024-03-15.log");
    info("tavrell_downloader::ui", "login started");
    now += days{1};
    explicit_abort();
  });
  EXPECT_EQ(outcome.signal, SIGABRT);
  EXPECT_EQ(outcome.standard_error,
            "Warning: application logging stopped working.\n" + std::string{stopped} + std::string{not_written});
  EXPECT_NE(read_file_text(log_folder / "tvx-invoice-downloader.2024-03-16.log").find(record_start),
            std::string::npos);
}

void announce_cleanup() noexcept {
  constexpr std::string_view text = "terminal restored\n";
  static_cast<void>(::write(STDERR_FILENO, text.data(), text.size()));
}

TEST_F(CrashTest, RunsTheCrashCleanupsFirst) {
  const auto outcome = crash_child(invalid_memory_access, [](LoggingGuard&) { add_crash_cleanup(announce_cleanup); });
  EXPECT_EQ(outcome.signal, SIGSEGV);
  EXPECT_EQ(outcome.standard_error, "terminal restored\n" + std::string{stopped} + written_to_log());
}

}  // namespace
}  // namespace tavrell_downloader::logging
