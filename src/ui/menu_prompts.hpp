#pragma once

#include <cstdint>

#include "ui/menu_choice.hpp"
#include "ui/prompt_result.hpp"

namespace tavrell_downloader::ui {

// The questions the menu asks. Each answer may be nothing (the user pressed Escape) or a
// PromptError: Interrupted for Ctrl+C, Failed when the terminal cannot be read.
class MenuPrompts {
 public:
  virtual ~MenuPrompts() = default;

  virtual PromptResult<MenuChoice> choice() = 0;
  // A year accepted by parse_year with `max_year`.
  virtual PromptResult<std::int32_t> year(std::int32_t max_year) = 0;
  virtual PromptResult<bool> confirm_redownload(std::int32_t year) = 0;
  virtual PromptResult<bool> confirm_clear_history() = 0;
};

}  // namespace tavrell_downloader::ui
