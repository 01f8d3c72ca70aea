#pragma once

#include <string_view>

#include "credentials/credentials.hpp"
#include "ui/prompt_result.hpp"

namespace tavrell_downloader::ui {

// The questions the login workflow asks. Nothing (Escape) and PromptError::Interrupted
// (Ctrl+C) both cancel the login; PromptError::Failed means the terminal cannot be read.
class LoginPrompts {
 public:
  virtual ~LoginPrompts() = default;

  // The login details typed by the user.
  virtual PromptResult<credentials::Credentials> credentials() = 0;
  // Shows why the saved login details could not be read (the read error's message) and
  // asks whether to log in for this run only.
  virtual PromptResult<bool> session_only(std::string_view read_error_message) = 0;
  // Asks whether to type new login details after the saved ones were rejected.
  virtual PromptResult<bool> replace_rejected() = 0;
};

}  // namespace tavrell_downloader::ui
