// A crash reaches the handler with the exception code and the failing address, the stack
// names our own executable, and the process ends with the status Windows gives a crash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/fatal_signals.hpp"
#include "platform/standard_error.hpp"
#include "platform/windows/stack_frames.hpp"

namespace tavrell_downloader::platform {
namespace {

void report(int code, void* address) {
  char line[160];
  std::snprintf(line, sizeof line, "caught %x at %p", static_cast<unsigned>(code), address);
  write_standard_error_line(line);
  windows::StackFrame frames[8];
  const std::size_t count = windows::capture_stack_frames(frames, 0);
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "frame %s+0x%llx", frames[i].module,
                  static_cast<unsigned long long>(frames[i].offset));
    write_standard_error_line(line);
  }
}

[[gnu::noinline]] void write_through_null() {
  install_fatal_signal_handler(report);
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

[[gnu::noinline]] void call_abort() {
  install_fatal_signal_handler(report);
  std::abort();
}

TEST(FatalSignalsDeathTest, AnAccessViolationIsReportedWithItsCodeAddressAndStack) {
  // gtest's regular expressions on Windows are too simple for more than plain text.
  EXPECT_EXIT(write_through_null(), ::testing::ExitedWithCode(static_cast<int>(0xC0000005)),
              ::testing::AllOf(::testing::HasSubstr("caught c0000005 at "),
                               ::testing::Not(::testing::HasSubstr("caught c0000005 at 0000000000000000")),
                               ::testing::HasSubstr("frame platform_tests.exe+0x")));
}

TEST(FatalSignalsDeathTest, AbortIsReportedAndEndsWithStatus3) {
  char expected[32];
  std::snprintf(expected, sizeof expected, "caught %x at ", static_cast<unsigned>(abort_signal()));
  EXPECT_EXIT(call_abort(), ::testing::ExitedWithCode(3), expected);
}

}  // namespace
}  // namespace tavrell_downloader::platform
