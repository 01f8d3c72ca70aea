// Raw mode and its emergency restore on a real pseudo-terminal.

#include "platform/terminal.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/pty_driver.hpp"

namespace tavrell_downloader::platform {
namespace {

using test_support::describe_terminal_state;
using test_support::PtyProcess;

// What a crash handler does: no destructor runs, only restore_terminal_now().
int crash_in_raw_mode() {
  auto raw_mode = RawMode::enter();
  if (!raw_mode || !set_cursor_hidden(true)) return 2;
  restore_terminal_now();
  ::_exit(3);
}

TEST(RestoreTerminalNow, PutsBackTheSettingsAndTheCursorWithoutDestructors) {
  PtyProcess process = PtyProcess::run_function(crash_in_raw_mode);
  EXPECT_EQ(process.wait_for_exit().code, 3);
  EXPECT_EQ(describe_terminal_state(process.terminal_state()),
            describe_terminal_state(process.initial_terminal_state()));
  const std::string& output = process.output();
  EXPECT_GT(output.rfind("\x1b[?25h"), output.rfind("\x1b[?25l")) << output;
}

int enter_raw_mode_twice() {
  auto first = RawMode::enter();
  auto second = RawMode::enter();
  return first && !second ? 0 : 1;
}

TEST(RawMode, IsEnteredOnlyOnceAtATime) {
  PtyProcess process = PtyProcess::run_function(enter_raw_mode_twice);
  EXPECT_EQ(process.wait_for_exit().code, 0);
  EXPECT_EQ(describe_terminal_state(process.terminal_state()),
            describe_terminal_state(process.initial_terminal_state()));
}

}  // namespace
}  // namespace tavrell_downloader::platform
