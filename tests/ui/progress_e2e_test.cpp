// The progress display on a real pseudo-terminal and with a redirected error stream.

#include <algorithm>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/gate.hpp"
#include "support/pty_driver.hpp"
#include "ui/progress_terminal.hpp"

namespace tavrell_downloader::ui {
namespace {

using test_support::PtyOptions;
using test_support::Gate;
using test_support::PtyProcess;

std::size_t count_of(const std::string& text, std::string_view needle) {
  std::size_t found = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++found;
  }
  return found;
}

// Spinner, then the discovery bar, then the download bar, then nothing; the gate holds the
// child while the spinner and the last bar are on screen.
int run_every_indicator(const Gate& gate) {
  {
    TerminalProgress progress;
    progress.show_spinner();
    gate.pass();
    progress.show_bar(ProgressBar::Discovery, 2);
    progress.set_position(1);
    progress.set_position(2);
    progress.show_bar(ProgressBar::Download, 3);
    for (std::uint64_t done = 1; done <= 3; ++done) progress.set_position(done);
    gate.pass();
    progress.clear();
  }
  fmt::print("\nRESULT[done]\n");
  return 0;
}

// The text drawn, with the rows a narrow terminal needed joined again.
std::string drawn_text(const std::string& output) {
  std::string text = test_support::strip_escape_sequences(output);
  std::erase(text, '\r');
  std::erase(text, '\n');
  return text;
}

// The bar row as the screen shows it at `columns`: 40 cells of bar where there is room,
// fewer where the counts would not fit beside them.
std::string full_download_bar(std::size_t columns, std::string_view counts) {
  const std::size_t bar = std::clamp<std::size_t>(columns - counts.size(), 10, 40);
  return std::string(bar, '=') + std::string(counts);
}

class ShowsEachIndicator : public ::testing::TestWithParam<unsigned short> {};

// At 40 columns the discovery line needs two rows, which must go as completely as one.
TEST_P(ShowsEachIndicator, SizedToTheTerminalAndRemovesItWhenDone) {
  Gate gate;
  PtyOptions options;
  options.columns = GetParam();
  PtyProcess process =
      PtyProcess::run_function([&gate] { return run_every_indicator(gate); }, options);
  // Two redraws of the spinner means its own thread animates it.
  ASSERT_TRUE(process.wait_until([&] {
    return count_of(process.output(), "Listing orders…") >= 3;
  })) << process.output();
  gate.open();
  const std::string bar_row = full_download_bar(GetParam(), " 3/3 downloading");
  ASSERT_TRUE(process.wait_until([&] {
    const auto rows = process.screen().rows();
    return std::ranges::find(rows, bar_row) != rows.end();
  })) << process.screen().text();
  EXPECT_EQ(process.screen().count("Listing orders"), 0u) << process.screen().text();
  EXPECT_EQ(process.screen().count("Collecting invoice"), 0u) << process.screen().text();
  EXPECT_EQ(process.screen().count("downloading"), 1u) << process.screen().text();
  gate.open();
  ASSERT_TRUE(process.wait_for_text("RESULT[done]"));
  EXPECT_EQ(process.wait_for_exit().code, 0);

  const std::string& output = process.output();
  EXPECT_NE(drawn_text(output).find("Collecting invoice download links — 2/2 orders"),
            std::string::npos);
  const std::vector<std::string> rows = process.screen().rows();
  EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string()), std::ssize(rows) - 1)
      << process.screen().text();
  EXPECT_GT(output.rfind("\x1b[?25h"), output.rfind("\x1b[?25l"));
}

INSTANTIATE_TEST_SUITE_P(Columns, ShowsEachIndicator, ::testing::Values(40, 80, 200));

// A bar of three steps, the gate held before each step.
int run_a_bar_step_by_step(const Gate& gate) {
  {
    TerminalProgress progress;
    progress.show_bar(ProgressBar::Download, 3);
    for (std::uint64_t done = 1; done <= 3; ++done) {
      gate.pass();
      progress.set_position(done);
    }
    gate.pass();
  }
  fmt::print("\nRESULT[done]\n");
  return 0;
}

TEST(TerminalProgress, FollowsAResizeAtTheNextStep) {
  Gate gate;
  PtyProcess process = PtyProcess::run_function([&gate] { return run_a_bar_step_by_step(gate); });
  ASSERT_TRUE(process.wait_for_text(">------")) << process.screen().text();
  struct Step {
    unsigned short columns;
    std::string row;
  };
  for (const Step& step : {Step{40, "========>--------------- 1/3 downloading"},
                           Step{120, "==========================>------------- 2/3 downloading"},
                           Step{30, "==============" " 3/3 downloading"}}) {
    process.set_window_size(step.columns, 24);
    gate.open();
    EXPECT_TRUE(process.wait_until([&] {
      const auto rows = process.screen().rows();
      return std::ranges::find(rows, step.row) != rows.end();
    })) << step.columns << " columns:\n" << process.screen().text();
    EXPECT_EQ(process.screen().count("downloading"), 1u) << process.screen().text();
  }
  gate.open();
  ASSERT_TRUE(process.wait_for_text("RESULT[done]"));
  EXPECT_EQ(process.screen().count("downloading"), 0u) << process.screen().text();
}

TEST(TerminalProgress, DrawsNothingWhenTheErrorStreamIsNotATerminal) {
  Gate gate;
  int redirected[2];
  ASSERT_EQ(::pipe2(redirected, O_NONBLOCK), 0);
  PtyProcess process = PtyProcess::run_function([&] {
    ::dup2(redirected[1], STDERR_FILENO);
    gate.open();
    gate.open();
    run_every_indicator(gate);
    char buffer[64];
    const ssize_t drawn = ::read(redirected[0], buffer, sizeof buffer);
    fmt::print("DRAWN[{}]\n", drawn < 0 ? 0 : drawn);
    return 0;
  });
  ASSERT_TRUE(process.wait_for_text("DRAWN[")) << process.output();
  EXPECT_EQ(process.wait_for_exit().code, 0);
  EXPECT_EQ(process.screen().count("DRAWN[0]"), 1u) << process.screen().text();
  EXPECT_EQ(process.output().find('\x1b'), std::string::npos);
  ::close(redirected[0]);
  ::close(redirected[1]);
}

TEST(TerminalProgress, DumbTerminalGetsTheBarWithoutEscapeSequences) {
  Gate gate;
  PtyOptions options;
  options.environment.emplace_back("TERM", "dumb");
  PtyProcess process =
      PtyProcess::run_function([&gate] { return run_every_indicator(gate); }, options);
  ASSERT_TRUE(process.wait_for_text("Listing orders…"));
  gate.open();
  ASSERT_TRUE(process.wait_for_text("3/3 downloading"));
  gate.open();
  ASSERT_TRUE(process.wait_for_text("RESULT[done]"));
  EXPECT_EQ(process.output().find('\x1b'), std::string::npos);
  EXPECT_EQ(process.screen().count("downloading"), 0u) << process.screen().text();
}

// The indicator is erased, the cursor shown again, and the shell's prompt gets a clean row.
TEST(TerminalProgress, TerminationWhileAnIndicatorIsShownLeavesACleanScreen) {
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    Gate gate;
    PtyOptions options;
    options.columns = 40;
    PtyProcess process = PtyProcess::run_function(
        [&gate] {
          TerminalProgress progress;
          progress.show_bar(ProgressBar::Discovery, 7);
          progress.set_position(3);
          gate.pass();
          return 0;
        },
        options);
    ASSERT_TRUE(process.wait_for_text("orders")) << process.screen().text();
    ::kill(process.pid(), signal_number);
    EXPECT_EQ(process.wait_for_exit().signal, signal_number);
    const std::string& output = process.output();
    EXPECT_GT(output.rfind("\x1b[?25h"), output.rfind("\x1b[?25l")) << output;
    const std::vector<std::string> rows = process.screen().rows();
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string()), std::ssize(rows))
        << "signal " << signal_number << ":\n" << process.screen().text();
  }
}

}  // namespace
}  // namespace tavrell_downloader::ui
