#pragma once

#include "ui/login_prompts.hpp"
#include "ui/menu_prompts.hpp"

namespace tavrell_downloader::ui {

// The menu's and the login's questions asked on the terminal: keys from standard input,
// drawing on standard error.
class TerminalPrompts final : public MenuPrompts, public LoginPrompts {
 public:
  PromptResult<MenuChoice> choice() override;
  PromptResult<std::int32_t> year(std::int32_t max_year) override;
  PromptResult<bool> confirm_redownload(std::int32_t year) override;
  PromptResult<bool> confirm_clear_history() override;

  PromptResult<credentials::Credentials> credentials() override;
  PromptResult<bool> session_only(std::string_view read_error_message) override;
  PromptResult<bool> replace_rejected() override;
};

}  // namespace tavrell_downloader::ui
