// The terminal prompts on a real pseudo-terminal, driven key by key like a user would.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/standard_output.hpp"
#include "support/gate.hpp"
#include "support/pty_driver.hpp"
#include "ui/terminal_prompts.hpp"

namespace tavrell_downloader::ui {
namespace {

using test_support::NamedKey;
using test_support::PtyOptions;
using test_support::PtyProcess;

constexpr std::string_view menu_help = "↑↓ to move, enter to select, type to filter";
constexpr std::int32_t max_year = 2026;

// How the child reports a prompt's outcome on standard output.
template <typename T, typename Show>
std::string outcome(const PromptResult<T>& result, Show show) {
  if (!result) {
    return result.error().kind() == PromptError::Kind::Interrupted ? "interrupted" : "failed";
  }
  if (!*result) return "cancelled";
  return show(**result);
}

int report(const std::string& text) {
  fmt::print("\nRESULT[{}]\n", text);
  return 0;
}

int choose_from_menu() {
  return report(outcome(TerminalPrompts{}.choice(),
                        [](MenuChoice choice) { return std::string(menu_choice_name(choice)); }));
}

int ask_year() {
  return report(outcome(TerminalPrompts{}.year(max_year),
                        [](std::int32_t year) { return std::to_string(year); }));
}

int ask_credentials() {
  return report(outcome(TerminalPrompts{}.credentials(), [](const credentials::Credentials& c) {
    return c.identifier + "|" + c.password;
  }));
}

std::string yes_no(bool answer) { return answer ? "yes" : "no"; }

int ask_clear_history() {
  return report(outcome(TerminalPrompts{}.confirm_clear_history(), yes_no));
}

int ask_session_only() {
  return report(
      outcome(TerminalPrompts{}.session_only("The saved login details are corrupt."), yes_no));
}

PtyOptions narrow_terminal() {
  PtyOptions options;
  options.columns = 20;
  return options;
}

PtyOptions input_from_pipe() {
  PtyOptions options;
  options.input_from_pipe = true;
  return options;
}

PtyOptions with_environment(std::string name, std::string value) {
  PtyOptions options;
  options.environment.emplace_back(std::move(name), std::move(value));
  return options;
}

// One key, or text typed as it is.
struct Input {
  std::variant<NamedKey, std::string> what;
};

void type(PtyProcess& process, const std::vector<Input>& inputs) {
  for (const Input& input : inputs) {
    if (const auto* key = std::get_if<NamedKey>(&input.what)) {
      process.send(*key);
    } else {
      process.send(std::get<std::string>(input.what));
    }
  }
}

// The child's last result line, once it has arrived whole: the terminal passes "]" and the
// "\r\n" it makes of "\n" on in two pieces, and a read may fall between them.
std::optional<std::string> whole_result(const PtyProcess& process) {
  const std::string text = test_support::strip_escape_sequences(process.output());
  const std::size_t start = text.rfind("RESULT[");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = text.find("]\r\n", start);
  if (end == std::string::npos) return std::nullopt;
  return text.substr(start + 7, end - start - 7);
}

std::string result_of(PtyProcess& process) {
  EXPECT_TRUE(process.wait_until([&] { return whole_result(process).has_value(); })) << process.screen().text();
  return whole_result(process).value_or("<no result>");
}

void expect_terminal_restored(PtyProcess& process) {
  const test_support::ExitStatus status = process.wait_for_exit();
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(test_support::describe_terminal_state(process.terminal_state()),
            test_support::describe_terminal_state(process.initial_terminal_state()));
}

struct MenuCase {
  std::string name;
  std::vector<Input> keys;
  std::string expected;
};

class MenuChoiceTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuChoiceTest, AnswersAsTheKeysSay) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu);
  ASSERT_TRUE(process.wait_for_text(menu_help)) << process.screen().text();
  type(process, GetParam().keys);
  EXPECT_EQ(result_of(process), GetParam().expected) << process.screen().text();
  expect_terminal_restored(process);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuChoiceTest,
    ::testing::Values(
        MenuCase{"EnterTakesTheFirstEntry", {{NamedKey::Enter}}, "DownloadNew"},
        MenuCase{"ArrowsMove",
                 {{NamedKey::Down}, {NamedKey::Down}, {NamedKey::Enter}},
                 "RedownloadYear"},
        MenuCase{"UpFromTheTopWrapsToTheLastEntry", {{NamedKey::Up}, {NamedKey::Enter}}, "Exit"},
        MenuCase{"ScrollsPastTheSeventhRow",
                 {{NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Down},
                  {NamedKey::Enter}},
                 "Exit"},
        MenuCase{"FilterIgnoresLetterCase", {{"LOG"}, {NamedKey::Enter}}, "OpenLogFolder"},
        MenuCase{"ArrowsMoveWithinTheFilteredEntries",
                 {{"log"}, {NamedKey::Down}, {NamedKey::Enter}},
                 "LogOut"},
        MenuCase{"BackspaceWidensTheFilter",
                 {{"logx"}, {NamedKey::Backspace}, {NamedKey::Enter}},
                 "OpenLogFolder"},
        MenuCase{"EscapeCancels", {{NamedKey::Escape}}, "cancelled"},
        MenuCase{"CtrlCInterrupts", {{NamedKey::Down}, {NamedKey::CtrlC}}, "interrupted"}),
    [](const auto& info) { return info.param.name; });

struct MenuScreenCase {
  std::string name;
  PtyOptions options;
  std::vector<std::string> rows;  // the menu's rows below its question, as drawn
};

PtyOptions terminal_of(unsigned short rows, std::string lang = "C.UTF-8") {
  PtyOptions options;
  options.rows = rows;
  options.environment.emplace_back("LANG", std::move(lang));
  return options;
}

class MenuScreen : public ::testing::TestWithParam<MenuScreenCase> {};

// Every entry where the terminal has room; where it has not, a row says that more follow.
// A locale that is not UTF-8 gets ASCII arrows.
TEST_P(MenuScreen, ShowsTheEntriesThatFitAndSaysWhatIsHidden) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu, GetParam().options);
  const std::string& last = GetParam().rows.back();
  ASSERT_TRUE(process.wait_for_text(last)) << process.screen().text();
  const std::vector<std::string> rows = process.screen().rows();
  const auto question = std::ranges::find(rows, "? What would you like to do?");
  ASSERT_NE(question, rows.end()) << process.screen().text();
  EXPECT_EQ(std::vector<std::string>(question + 1, rows.end()), GetParam().rows) << process.screen().text();
  process.send(NamedKey::Escape);
  EXPECT_EQ(result_of(process), "cancelled");
  expect_terminal_restored(process);
}

const std::vector<std::string> every_entry = {"> Download new invoices",
                                              "  Download invoices for a year",
                                              "  Redownload invoices for a year",
                                              "  Clear download history",
                                              "  Open download folder",
                                              "  Open log folder",
                                              "  Log out",
                                              "  Exit"};

std::vector<std::string> with_hint(std::vector<std::string> rows, std::string_view hint) {
  rows.emplace_back(hint);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Heights, MenuScreen,
    ::testing::Values(MenuScreenCase{"AllFitIn40Rows", terminal_of(40), with_hint(every_entry, menu_help)},
                      MenuScreenCase{"AllFitIn10Rows", terminal_of(10), with_hint(every_entry, menu_help)},
                      MenuScreenCase{"SixRowsSayMoreFollow", terminal_of(6),
                                     {"> Download new invoices", "  Download invoices for a year", "  ↓ 6 more",
                                      std::string(menu_help)}},
                      MenuScreenCase{"AsciiWhereTheLocaleIsC", terminal_of(6, "C"),
                                     {"> Download new invoices", "  Download invoices for a year", "  v 6 more",
                                      "up/down to move, enter to select, type to filter"}}),
    [](const auto& info) { return info.param.name; });

TEST(MenuChoice, FilterMatchingNothingChoosesNothingAndKeepsThePromptOpen) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu);
  ASSERT_TRUE(process.wait_for_text(menu_help));
  process.send("zzz");
  ASSERT_TRUE(process.wait_for_text("No entry matches the typed text."));
  process.send(NamedKey::Enter);
  process.send("\x7f\x7f\x7f");
  ASSERT_TRUE(process.wait_for_text("> Download new invoices")) << process.screen().text();
  EXPECT_EQ(process.output().find("RESULT["), std::string::npos);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "DownloadNew");
  expect_terminal_restored(process);
}

TEST(MenuChoice, AnEscapeSequenceSplitAcrossTwoWritesIsAnArrowKey) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu);
  ASSERT_TRUE(process.wait_for_text(menu_help));
  process.send("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  process.send("[B");
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "DownloadYear");
  expect_terminal_restored(process);
}

TEST(MenuChoice, LeavesOneRecordLineOfTheAnswer) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu);
  ASSERT_TRUE(process.wait_for_text(menu_help));
  process.send(NamedKey::Down);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "DownloadYear");
  EXPECT_EQ(process.screen().count("? What would you like to do? Download invoices for a year"), 1u)
      << process.screen().text();
  EXPECT_EQ(process.screen().count("Download new invoices"), 0u) << process.screen().text();
  EXPECT_EQ(process.screen().count(menu_help), 0u);
}

TEST(MenuChoice, NarrowTerminalWithLongLabelsLeavesNoCopiesBehind) {
  PtyProcess process = PtyProcess::run_function(choose_from_menu, narrow_terminal());
  ASSERT_TRUE(process.wait_for_text("↑↓ to move"));
  process.send("o");
  process.send(NamedKey::Backspace);
  for (int i = 0; i < 10; ++i) process.send(NamedKey::Down);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "RedownloadYear");
  // Only the record of the answer is left, wrapped over a few rows; no row of the list.
  const std::vector<std::string> rows = process.screen().rows();
  for (const std::string& row : rows) {
    EXPECT_EQ(row.find("  "), std::string::npos) << process.screen().text();
    EXPECT_EQ(row.find("…"), std::string::npos) << process.screen().text();
  }
  EXPECT_EQ(process.screen().count("? What would you"), 1u) << process.screen().text();
  expect_terminal_restored(process);
}

TEST(MenuChoice, TerminalLowerThanTheListLeavesNoCopiesBehind) {
  PtyOptions options;
  options.rows = 5;
  PtyProcess process = PtyProcess::run_function(choose_from_menu, options);
  ASSERT_TRUE(process.wait_for_text("? What would you like to do?"));
  process.send(NamedKey::Down);
  process.send("e");
  process.send(NamedKey::Backspace);
  process.send(NamedKey::Up);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "Exit");
  EXPECT_EQ(process.screen().count("What would you like to do?"), 1u) << process.screen().text();
  EXPECT_EQ(process.screen().count("Download"), 0u) << process.screen().text();
  expect_terminal_restored(process);
}

TEST(CredentialsPrompt, NarrowingTheTerminalLeavesNoCopiesBehind) {
  PtyOptions options;
  options.columns = 40;
  PtyProcess process = PtyProcess::run_function(ask_credentials, options);
  ASSERT_TRUE(process.wait_for_text("Customer number or email:"));
  // Long enough to wrap, so that the cursor stands below the prompt's first row.
  const std::string identifier = "a-rather-long-customer-address@example.org";
  process.send(identifier);
  ASSERT_TRUE(process.wait_for_text("example.org"));
  process.set_window_size(20, 24);
  process.send("\r");
  ASSERT_TRUE(process.wait_for_text("Password:"));
  process.send("\x1b");
  EXPECT_EQ(result_of(process), "cancelled");
  EXPECT_EQ(process.screen().count("? Customer"), 1u) << process.screen().text();
  expect_terminal_restored(process);
}

TEST(YearPrompt, ShowsTheMessageWhileOpenAndAcceptsTheCorrection) {
  PtyProcess process = PtyProcess::run_function(ask_year);
  ASSERT_TRUE(process.wait_for_text("Calendar year:"));
  process.send("20x4");
  process.send(NamedKey::Enter);
  ASSERT_TRUE(process.wait_for_text("Enter a calendar year as a number."));
  process.send("\x7f\x7f\x7f\x7f");
  process.send("2027\r");
  ASSERT_TRUE(process.wait_for_text("Enter a year from 1 through 2026."))
      << process.screen().text();
  EXPECT_EQ(process.screen().count("Enter a calendar year as a number."), 0u);
  process.send("\x7f\x7f\x7f\x7f 2024 \r");
  EXPECT_EQ(result_of(process), "2024");
  EXPECT_EQ(process.screen().count("Enter a year"), 0u) << process.screen().text();
  expect_terminal_restored(process);
}

TEST(YearPrompt, EscapeCancels) {
  PtyProcess process = PtyProcess::run_function(ask_year);
  ASSERT_TRUE(process.wait_for_text("Calendar year:"));
  process.send("20");
  process.send(NamedKey::Escape);
  EXPECT_EQ(result_of(process), "cancelled");
  expect_terminal_restored(process);
}

TEST(CredentialsPrompt, HidesThePasswordUntilCtrlRShowsIt) {
  PtyProcess process = PtyProcess::run_function(ask_credentials);
  ASSERT_TRUE(process.wait_for_text("Customer number or email:"));
  process.send("kunde@example.org\r");
  ASSERT_TRUE(process.wait_for_text("Password:"));
  process.send("s3cret");
  process.send(NamedKey::CtrlR);
  ASSERT_TRUE(process.wait_for_text("Password: s3cret")) << process.screen().text();
  process.send(NamedKey::CtrlR);
  ASSERT_TRUE(process.wait_until([&] { return process.screen().count("s3cret") == 0; }));
  process.send("!");
  // Everything drawn before the result was printed must not hold the password.
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "kunde@example.org|s3cret!");
  const std::string before_result = process.output().substr(0, process.output().find("RESULT["));
  EXPECT_EQ(before_result.find("s3cret!"), std::string::npos);
  EXPECT_EQ(process.screen().count("? Password: ********"), 1u) << process.screen().text();
  expect_terminal_restored(process);
}

// A fast typist (or a paste) is ahead of the prompts: the password arrives before its
// prompt is drawn, in the same burst as the customer number, and still belongs to it.
TEST(CredentialsPrompt, KeysTypedAheadOfThePasswordPromptReachIt) {
  PtyProcess process = PtyProcess::run_function(ask_credentials);
  ASSERT_TRUE(process.wait_for_text("Customer number or email:"));
  process.send("kunde\rgeheim\r");
  EXPECT_EQ(result_of(process), "kunde|geheim");
  expect_terminal_restored(process);
}

TEST(CredentialsPrompt, KeepsUtf8InputWhole) {
  PtyProcess process = PtyProcess::run_function(ask_credentials);
  ASSERT_TRUE(process.wait_for_text("Customer number or email:"));
  process.send("Jörg 山田x");
  process.send(NamedKey::Backspace);
  ASSERT_TRUE(process.wait_for_text("Jörg 山田")) << process.screen().text();
  process.send("\r");
  ASSERT_TRUE(process.wait_for_text("Password:"));
  process.send("pässwörd\r");
  EXPECT_EQ(result_of(process), "Jörg 山田|pässwörd");
  expect_terminal_restored(process);
}

// A question and answer exactly as wide as the terminal fill one row: the answer must not
// drop to the next row one column early.
TEST(CredentialsPrompt, AnAnswerThatFillsTheRowStaysOnIt) {
  const std::string question = "? Customer number or email: ";
  for (const int columns : {30, 41, 80}) {
    PtyOptions options;
    options.columns = columns;
    PtyProcess process = PtyProcess::run_function(ask_credentials, options);
    ASSERT_TRUE(process.wait_for_text("Customer"));
    const std::string answer(static_cast<std::size_t>(columns) - question.size(), 'x');
    process.send(answer);
    const std::string full_row = question + answer;
    EXPECT_TRUE(process.wait_until([&] {
      const auto rows = process.screen().rows();
      return std::ranges::find(rows, full_row) != rows.end();
    })) << columns << " columns:\n" << process.screen().text();
    process.send(NamedKey::Escape);
    EXPECT_EQ(result_of(process), "cancelled");
  }
}

TEST(CredentialsPrompt, WideCharactersInANarrowTerminalStayWithinTheColumns) {
  PtyProcess process = PtyProcess::run_function(ask_credentials, narrow_terminal());
  ASSERT_TRUE(process.wait_for_text("Customer"));
  const std::string wide = "山田太郎山田太郎山田太郎山田太郎";
  process.send(wide);
  process.send("\r");
  ASSERT_TRUE(process.wait_for_text("Password:"));
  process.send("\x1b");
  EXPECT_EQ(result_of(process), "cancelled");
  std::string joined;
  for (const std::string& row : process.screen().rows()) {
    if (row.find("RESULT") == std::string::npos) joined += row;
  }
  EXPECT_EQ(joined.find(wide), joined.find("山")) << process.screen().text();
  expect_terminal_restored(process);
}

struct ConfirmCase {
  std::string name;
  int (*ask)();
  std::string typed;
  std::string expected;
};

class ConfirmTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmTest, AnswersAsTyped) {
  PtyProcess process = PtyProcess::run_function(GetParam().ask);
  ASSERT_TRUE(process.wait_for_text("?"));
  process.send(GetParam().typed);
  EXPECT_EQ(result_of(process), GetParam().expected);
  expect_terminal_restored(process);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmTest,
    ::testing::Values(ConfirmCase{"EnterTakesDefaultNo", ask_clear_history, "\r", "no"},
                      ConfirmCase{"EnterTakesDefaultYes", ask_session_only, "\r", "yes"},
                      ConfirmCase{"YesInAnyCase", ask_clear_history, "YeS\r", "yes"},
                      ConfirmCase{"ShortNo", ask_session_only, "n\r", "no"},
                      ConfirmCase{"EscapeCancels", ask_session_only, "\x1b", "cancelled"},
                      ConfirmCase{"CtrlCInterrupts", ask_clear_history, "y\x03", "interrupted"}),
    [](const auto& info) { return info.param.name; });

TEST(ConfirmPrompt, ShowsTheDefaultAndRefusesOtherAnswers) {
  PtyProcess process = PtyProcess::run_function(ask_clear_history);
  ASSERT_TRUE(process.wait_for_text("(y/N)"));
  process.send("maybe\r");
  ASSERT_TRUE(process.wait_for_text("Type y for yes or n for no.")) << process.screen().text();
  process.send("\x7f\x7f\x7f\x7f\x7fy\r");
  EXPECT_EQ(result_of(process), "yes");
  EXPECT_EQ(process.screen().count("Clear all download history? PDFs are left untouched"), 1u)
      << process.screen().text();
}

TEST(ConfirmPrompt, SessionOnlyShowsTheReadErrorFirst) {
  PtyProcess process = PtyProcess::run_function(ask_session_only);
  ASSERT_TRUE(process.wait_for_text("(Y/n)"));
  const std::string screen = process.screen().text();
  EXPECT_LT(screen.find("The saved login details are corrupt."),
            screen.find("Log in for this session without saving login details?"));
}

TEST(Prompts, FailAtOnceWithoutEscapeBytesWhenInputIsNotATerminal) {
  for (int (*ask)() : {choose_from_menu, ask_year, ask_credentials, ask_clear_history}) {
    PtyProcess process = PtyProcess::run_function(ask, input_from_pipe());
    EXPECT_EQ(result_of(process), "failed");
    EXPECT_EQ(process.output().find('\x1b'), std::string::npos) << process.output();
    EXPECT_EQ(process.wait_for_exit().code, 0);
  }
}

// The child's error stream goes into a pipe; what the prompt drew there is reported.
int choose_with_error_stream_redirected() {
  int redirected[2];
  if (::pipe2(redirected, O_NONBLOCK) != 0) return 2;
  ::dup2(redirected[1], STDERR_FILENO);
  fmt::print("READY\n");
  std::fflush(stdout);
  const PromptResult<MenuChoice> choice = TerminalPrompts{}.choice();
  std::string drawn(4096, '\0');
  const ssize_t count = ::read(redirected[0], drawn.data(), drawn.size());
  drawn.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
  const bool plain = drawn.find('\x1b') == std::string::npos &&
                     drawn.find("What would you like to do?") != std::string::npos;
  return report(outcome(choice, [](MenuChoice c) { return std::string(menu_choice_name(c)); }) +
                (plain ? " drawn plain" : " drawn with escapes: " + drawn));
}

TEST(Prompts, DrawPlainTextIntoAnErrorStreamThatIsNotATerminal) {
  PtyProcess process = PtyProcess::run_function(choose_with_error_stream_redirected);
  ASSERT_TRUE(process.wait_for_text("READY"));
  process.send(NamedKey::Down);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "DownloadYear drawn plain");
  expect_terminal_restored(process);
}

TEST(Prompts, WithoutColourWhenNoColorIsSet) {
  PtyProcess process =
      PtyProcess::run_function(choose_from_menu, with_environment("NO_COLOR", "1"));
  ASSERT_TRUE(process.wait_for_text(menu_help));
  process.send(NamedKey::Down);
  process.send(NamedKey::Enter);
  EXPECT_EQ(result_of(process), "DownloadYear");
  for (std::size_t at = process.output().find("\x1b["); at != std::string::npos;
       at = process.output().find("\x1b[", at + 1)) {
    const std::size_t end = process.output().find_first_of("ABCDGHJKhlm", at + 2);
    EXPECT_NE(process.output()[end], 'm') << "colour sequence at " << at;
  }
  expect_terminal_restored(process);
}

TEST(Prompts, DumbTerminalGetsNoEscapeSequencesAtAll) {
  for (int (*ask)() : {choose_from_menu, ask_year}) {
    PtyProcess process = PtyProcess::run_function(ask, with_environment("TERM", "dumb"));
    ASSERT_TRUE(process.wait_for_text("?"));
    process.send("0\r");  // the filter "0" matches nothing in the menu, the year is out of range
    process.send("\x7f");
    process.send("2024\r");
    process.send(NamedKey::Escape);
    const std::string result = result_of(process);
    EXPECT_TRUE(result == "2024" || result == "cancelled") << result;
    EXPECT_EQ(process.output().find('\x1b'), std::string::npos) << process.output();
    expect_terminal_restored(process);
  }
}

// The menu with its standard output in a pipe whose reader prints what it reads on the same
// screen, as `| tee out.txt` does, but late: only once the menu is drawn. The result line
// must begin on a row of its own, never inside the menu's.
int menu_with_a_late_tee(const test_support::Gate& gate) {
  int results[2];
  if (::pipe(results) != 0) return 2;
  const pid_t tee = ::fork();
  if (tee == 0) {
    ::close(results[1]);
    char line[256];
    const ssize_t count = ::read(results[0], line, sizeof line);
    gate.pass();
    if (count > 0) (void)!::write(STDOUT_FILENO, line, static_cast<std::size_t>(count));
    ::_exit(0);
  }
  const int screen = ::dup(STDOUT_FILENO);
  ::dup2(results[1], STDOUT_FILENO);
  ::close(results[0]);
  ::close(results[1]);
  platform::write_standard_output_line("Downloaded: 2  Skipped: 0  Failed: 0");
  const std::string result = outcome(TerminalPrompts{}.choice(), [](MenuChoice c) { return std::string(menu_choice_name(c)); });
  ::close(STDOUT_FILENO);
  ::waitpid(tee, nullptr, 0);
  ::dup2(screen, STDOUT_FILENO);
  return report(result);
}

TEST(Prompts, ResultsPrintedLateThroughAPipeKeepARowOfTheirOwn) {
  const test_support::Gate gate;
  PtyProcess process = PtyProcess::run_function([&gate] { return menu_with_a_late_tee(gate); });
  ASSERT_TRUE(process.wait_for_text(menu_help)) << process.screen().text();
  gate.open();
  const std::string line = "Downloaded: 2  Skipped: 0  Failed: 0";
  ASSERT_TRUE(process.wait_until([&] { return process.screen().count(line) == 1; })) << process.screen().text();
  const std::vector<std::string> rows = process.screen().rows();
  EXPECT_NE(std::ranges::find(rows, line), rows.end()) << process.screen().text();
  process.send(NamedKey::Escape);
  EXPECT_EQ(result_of(process), "cancelled");
  for (const std::string& row : process.screen().rows()) {
    EXPECT_FALSE(row.contains("Downloaded") && row != line) << process.screen().text();
  }
  expect_terminal_restored(process);
}

struct TerminationCase {
  std::string name;
  int (*ask)();
  std::string_view drawn;  // the prompt's last text, to wait for
  int signal;
};

class TerminationAtAPrompt : public ::testing::TestWithParam<TerminationCase> {};

// The frame stays as it was drawn, and the shell gets its prompt on a fresh line below it,
// with the cursor visible and the terminal as it was.
TEST_P(TerminationAtAPrompt, LeavesTheCursorOnAFreshLineBelowTheFrame) {
  PtyProcess process = PtyProcess::run_function(GetParam().ask);
  ASSERT_TRUE(process.wait_for_text(GetParam().drawn));
  ASSERT_NE(test_support::describe_terminal_state(process.terminal_state()),
            test_support::describe_terminal_state(process.initial_terminal_state()));
  ::kill(process.pid(), GetParam().signal);
  const test_support::ExitStatus status = process.wait_for_exit();
  EXPECT_EQ(status.signal, GetParam().signal);
  EXPECT_EQ(test_support::describe_terminal_state(process.terminal_state()),
            test_support::describe_terminal_state(process.initial_terminal_state()));
  const std::vector<std::string> rows = process.screen().rows();
  const std::size_t last_drawn = static_cast<std::size_t>(
      std::ranges::find_if(rows.rbegin(), rows.rend(), [](const std::string& row) { return !row.empty(); }).base() -
      rows.begin());
  EXPECT_EQ(process.screen().cursor_column(), 0u) << process.screen().text();
  EXPECT_EQ(process.screen().cursor_row(), last_drawn) << process.screen().text();
  EXPECT_TRUE(rows[last_drawn - 1].contains(GetParam().drawn)) << process.screen().text();
  const std::string& output = process.output();
  const std::size_t hidden = output.rfind("\x1b[?25l");
  EXPECT_TRUE(hidden == std::string::npos || output.rfind("\x1b[?25h") > hidden) << output;
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminationAtAPrompt,
    ::testing::Values(TerminationCase{"MenuTerm", choose_from_menu, menu_help, SIGTERM},
                      TerminationCase{"MenuHangUp", choose_from_menu, menu_help, SIGHUP},
                      TerminationCase{"MenuInterrupt", choose_from_menu, menu_help, SIGINT},
                      TerminationCase{"YesNoTerm", ask_clear_history, "(y/N)", SIGTERM},
                      TerminationCase{"YesNoHangUp", ask_clear_history, "(y/N)", SIGHUP}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavrell_downloader::ui
