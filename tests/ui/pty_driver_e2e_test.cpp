// The pseudo-terminal driver itself, on programs whose behaviour is known.

#include "support/pty_driver.hpp"

#include <csignal>

#include <gtest/gtest.h>

namespace tavrell_downloader::test_support {
namespace {

TEST(PtyDriver, RunsAProgramWithItsEnvironmentAndReportsItsExitCode) {
  PtyOptions options;
  options.columns = 33;
  options.environment.emplace_back("GREETING", "grüß dich");
  PtyProcess process = PtyProcess::run_program(
      "/bin/sh", {"-c", "printf '%s\\n' \"$GREETING $TERM $(stty size)\"; exit 4"}, options);
  EXPECT_EQ(process.wait_for_exit().code, 4);
  EXPECT_EQ(process.screen().count("grüß dich xterm 24 33"), 1u) << process.screen().text();
}

TEST(PtyDriver, PassesKeysToTheChildAndSeesItsEcho) {
  PtyProcess process = PtyProcess::run_program("/bin/sh", {"-c", "read line; echo \"got $line\""});
  process.send("abc");
  process.send(NamedKey::Enter);
  ASSERT_TRUE(process.wait_for_text("got abc")) << process.screen().text();
  EXPECT_EQ(process.wait_for_exit().code, 0);
}

TEST(PtyDriver, ReportsTheSignalThatEndedTheChild) {
  PtyProcess process = PtyProcess::run_program("/bin/sh", {"-c", "echo ready; exec sleep 60"});
  ASSERT_TRUE(process.wait_for_text("ready"));
  ::kill(process.pid(), SIGKILL);
  EXPECT_EQ(process.wait_for_exit().signal, SIGKILL);
}

}  // namespace
}  // namespace tavrell_downloader::test_support
