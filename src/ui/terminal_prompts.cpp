#include "ui/terminal_prompts.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "platform/terminal.hpp"
#include "ui/parse_year.hpp"
#include "ui/terminal/confirm_prompt.hpp"
#include "ui/terminal/capabilities.hpp"
#include "ui/terminal/prompt_session.hpp"
#include "ui/terminal/question_line.hpp"
#include "ui/terminal/select_prompt.hpp"
#include "ui/terminal/text_prompt.hpp"

namespace tavrell_downloader::ui {
namespace {

PromptResult<bool> confirm(std::string question, bool default_answer) {
  terminal::ConfirmPrompt prompt(std::move(question), default_answer);
  return terminal::run_prompt(prompt);
}

PromptResult<std::string> text(std::string question, terminal::Echo echo,
                               terminal::TextValidator validator = {}) {
  terminal::TextPrompt prompt(std::move(question), echo, std::move(validator));
  return terminal::run_prompt(prompt);
}

constexpr std::string_view menu_question = "What would you like to do?";

// The rows the menu's entries may take below its question and above its hint line. Without
// cursor movement nothing is redrawn in place, so the whole list is printed every time.
std::size_t menu_list_rows(const terminal::Capabilities& capabilities, std::size_t entries) {
  if (!capabilities.cursor_movement) return entries;
  const platform::TerminalSize size = terminal::current_size();
  const auto columns = static_cast<std::size_t>(std::max(size.columns, 1));
  const std::size_t question_rows = (terminal::question_prefix_cells(menu_question) + columns - 1) / columns;
  const auto rows = static_cast<std::size_t>(std::max(size.rows, 1));
  const std::size_t hint_rows = 1;
  return rows > question_rows + hint_rows ? rows - question_rows - hint_rows : 1;
}

}  // namespace

PromptResult<MenuChoice> TerminalPrompts::choice() {
  std::vector<std::string> labels;
  for (const MenuChoice entry : menu_choices) labels.emplace_back(menu_choice_label(entry));
  const terminal::Capabilities capabilities = terminal::error_output_capabilities();
  terminal::SelectPrompt prompt(std::string(menu_question), std::move(labels),
                                menu_list_rows(capabilities, menu_choices.size()),
                                terminal::glyphs_for(capabilities.unicode));
  TRY_ASSIGN(const auto index, terminal::run_prompt(prompt));
  if (!index) return std::nullopt;
  return menu_choices[*index];
}

PromptResult<std::int32_t> TerminalPrompts::year(std::int32_t max_year) {
  auto validator = [max_year](std::string_view typed) -> std::optional<std::string> {
    auto parsed = parse_year(typed, max_year);
    if (!parsed) return parsed.error();
    return std::nullopt;
  };
  TRY_ASSIGN(const auto typed, text("Calendar year:", terminal::Echo::Visible, validator));
  if (!typed) return std::nullopt;
  return *parse_year(*typed, max_year);
}

PromptResult<bool> TerminalPrompts::confirm_redownload(std::int32_t year) {
  return confirm(fmt::format("Download all {} invoices again? Existing PDFs are replaced only "
                             "after a successful download and validation.",
                             year),
                 false);
}

PromptResult<bool> TerminalPrompts::confirm_clear_history() {
  return confirm(
      "Clear all download history? PDFs are left untouched, and normal downloads will not "
      "overwrite those existing files.",
      false);
}

PromptResult<credentials::Credentials> TerminalPrompts::credentials() {
  TRY_ASSIGN(auto identifier, text("Customer number or email:", terminal::Echo::Visible));
  if (!identifier) return std::nullopt;
  TRY_ASSIGN(auto password, text("Password:", terminal::Echo::Hidden));
  if (!password) return std::nullopt;
  return credentials::Credentials{.identifier = std::move(*identifier),
                                  .password = std::move(*password)};
}

PromptResult<bool> TerminalPrompts::session_only(std::string_view read_error_message) {
  // A failed write shows up at once in the prompt that follows, which writes there too.
  (void)platform::write_to_terminal(fmt::format("{}\n", read_error_message));
  return confirm("Log in for this session without saving login details?", true);
}

PromptResult<bool> TerminalPrompts::replace_rejected() {
  return confirm("The saved login details were rejected. Enter replacements?", true);
}

}  // namespace tavrell_downloader::ui
