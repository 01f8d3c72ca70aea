// The login workflow driven through scripted prompts, a fake portal login and a credential
// store in memory: which questions are asked, which logins are tried, what is saved, and
// what the user reads.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/captured_stream.hpp"
#include "support/shell_fakes.hpp"
#include "ui/login_workflow.hpp"

namespace tavrell_downloader::ui {
namespace {

using credentials::Credentials;
using credentials::CredentialReadError;
using testing::CapturedStream;

const Credentials saved_login{"100200", "saved-password"};
const Credentials typed_login{"demo@example.com", "typed-password"};

struct Expected {
  // The outcome: a SaveStatus name, or the LoginCheckError's kind.
  std::string outcome;
  std::vector<std::string> asked;
  std::vector<Credentials> attempts;
  std::optional<Credentials> stored_after;
  std::string output;
};

struct Case {
  std::string name;
  std::expected<std::optional<Credentials>, CredentialReadError> stored;
  std::vector<PromptResult<Credentials>> typed;
  std::vector<PromptResult<bool>> answers;
  Credentials accepted;
  std::optional<vendor::VendorError> refusal;  // nothing: credentials_rejected
  bool saving_fails = false;
  Expected expected;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string outcome_of(const std::expected<SignedIn, LoginCheckError>& result) {
  if (result) return std::string(save_status_name(result->save_status));
  switch (result.error().kind()) {
    case LoginCheckError::Kind::Vendor:
      return "Vendor: " + result.error().message();
    case LoginCheckError::Kind::Cancelled:
      return "Cancelled";
    case LoginCheckError::Kind::PromptFailed:
      return "PromptFailed";
  }
  return "?";
}

const std::string corrupt_message = "The saved login details are corrupt or unreadable.";
const std::string rejected_message = "The customer number/email or password was rejected.";

std::vector<Case> cases() {
  using Stored = std::expected<std::optional<Credentials>, CredentialReadError>;
  const Stored corrupt = std::unexpected(CredentialReadError(CredentialReadError::Kind::Corrupt));
  const Stored empty = std::optional<Credentials>();
  const Stored saved = std::optional<Credentials>(saved_login);
  const PromptResult<bool> yes = true;
  const PromptResult<bool> no = false;
  const PromptResult<bool> escape_answer = std::optional<bool>();
  const PromptResult<Credentials> typed = typed_login;
  const PromptResult<Credentials> escape = std::optional<Credentials>();
  const PromptResult<Credentials> ctrl_c = std::unexpected(fakes::interrupted());
  const PromptResult<Credentials> broken = std::unexpected(fakes::terminal_failed());
  return {
      {"EmptyStoreAsksAndSaves", empty, {typed}, {}, typed_login, {}, false,
       {"Saved", {"credentials"}, {typed_login}, typed_login, "Checking login...\n"}},
      {"SavedLoginIsUsedWithoutAQuestion", saved, {}, {}, saved_login, {}, false,
       {"AlreadySaved", {}, {saved_login}, saved_login, ""}},
      {"RejectedSavedLoginIsReplaced", saved, {typed}, {yes}, typed_login, {}, false,
       {"Saved", {"replace_rejected", "credentials"}, {saved_login, typed_login}, typed_login,
        "Checking login...\n"}},
      {"RejectedSavedLoginKeptWhenTheUserDeclines", saved, {}, {no}, typed_login, {}, false,
       {"Cancelled", {"replace_rejected"}, {saved_login}, saved_login, ""}},
      {"EscapeAtTheReplaceQuestionCancels", saved, {}, {escape_answer}, typed_login, {}, false,
       {"Cancelled", {"replace_rejected"}, {saved_login}, saved_login, ""}},
      {"SavedLoginFailingOtherwiseIsNotQuestioned", saved, {}, {}, typed_login,
       vendor::VendorError::timeout(), false,
       {"Vendor: " + vendor::VendorError::timeout().message(), {}, {saved_login}, saved_login, ""}},
      {"UnreadableStoreAllowsASessionOnlyLogin", corrupt, {typed}, {yes}, typed_login, {}, false,
       {"SessionOnly", {"session_only: " + corrupt_message, "credentials"}, {typed_login}, std::nullopt,
        "Checking login...\n"}},
      {"UnreadableStoreAndDeclinedLoginCancels", corrupt, {}, {no}, typed_login, {}, false,
       {"Cancelled", {"session_only: " + corrupt_message}, {}, std::nullopt, ""}},
      {"TypedLoginRejectedIsNotSaved", empty, {typed}, {}, saved_login, {}, false,
       {"Vendor: " + rejected_message, {"credentials"}, {typed_login}, std::nullopt, "Checking login...\n"}},
      {"SavingFailsButTheLoginHolds", empty, {typed}, {}, typed_login, {}, true,
       {"Failed", {"credentials"}, {typed_login}, std::nullopt, "Checking login...\n"}},
      {"EscapeAtTheLoginPromptCancels", empty, {escape}, {}, typed_login, {}, false,
       {"Cancelled", {"credentials"}, {}, std::nullopt, ""}},
      {"CtrlCAtTheLoginPromptCancels", empty, {ctrl_c}, {}, typed_login, {}, false,
       {"Cancelled", {"credentials"}, {}, std::nullopt, ""}},
      {"UnreadableTerminalFails", empty, {broken}, {}, typed_login, {}, false,
       {"PromptFailed", {"credentials"}, {}, std::nullopt, ""}},
  };
}

class LoginWorkflow : public ::testing::TestWithParam<Case> {};

TEST_P(LoginWorkflow, AsksTriesAndSavesAsExpected) {
  const Case& c = GetParam();
  fakes::MemoryCredentialStore store;
  store.stored = c.stored;
  store.saving_fails = c.saving_fails;
  fakes::ScriptedLoginPrompts prompts;
  prompts.typed.assign(c.typed.begin(), c.typed.end());
  prompts.answers.assign(c.answers.begin(), c.answers.end());
  fakes::FakeLoginService service;
  service.accepted = c.accepted;
  if (c.refusal) service.refusal = *c.refusal;

  std::string output;
  std::string outcome;
  {
    CapturedStream captured(1);
    outcome = outcome_of(login_workflow(store, prompts, service));
    output = captured.text();
  }

  EXPECT_EQ(outcome, c.expected.outcome);
  EXPECT_EQ(prompts.asked, c.expected.asked);
  EXPECT_EQ(service.attempts, c.expected.attempts);
  if (c.stored.has_value()) {
    ASSERT_TRUE(store.stored.has_value());
    EXPECT_EQ(*store.stored, c.expected.stored_after);
  } else {
    EXPECT_EQ(store.saves, 0) << "an unreadable store is never written";
  }
  EXPECT_EQ(output, c.expected.output);
}

INSTANTIATE_TEST_SUITE_P(Paths, LoginWorkflow, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

TEST(SaveStatusLine, EachOutcomeIsOneLineOnItsStream) {
  struct LineCase {
    SaveStatus status;
    std::string out;
    std::string err;
  };
  const LineCase line_cases[] = {
      {SaveStatus::AlreadySaved, "Login successful.\n", ""},
      {SaveStatus::Saved, "Login successful. Login details saved securely.\n", ""},
      {SaveStatus::SessionOnly, "Login successful for this session only.\n", ""},
      {SaveStatus::Failed, "",
       "Login successful, but the login details could not be saved. They will not be remembered.\n"},
  };
  for (const LineCase& c : line_cases) {
    CapturedStream out(1);
    CapturedStream err(2);
    print_save_status(c.status);
    EXPECT_EQ(out.text(), c.out) << save_status_name(c.status);
    EXPECT_EQ(err.text(), c.err) << save_status_name(c.status);
  }
}

}  // namespace
}  // namespace tavrell_downloader::ui
