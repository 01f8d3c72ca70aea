#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/terminal/frame.hpp"
#include "ui/terminal/key.hpp"
#include "ui/terminal/line_editor.hpp"

namespace tavrell_downloader::ui::terminal {

// A yes/no question. The default is shown as "(Y/n)" or "(y/N)" and Enter on an empty
// answer takes it; "y", "yes", "n" and "no" are accepted in any letter case.
class ConfirmPrompt {
 public:
  using Answer = bool;

  ConfirmPrompt(std::string question, bool default_answer);

  std::optional<Answer> handle(const Key& key);

  Frame frame() const;
  Frame record(Answer answer) const;
  Frame record_note(std::string_view note) const;

 private:
  std::string question_;
  bool default_answer_;
  LineEditor editor_;
  bool invalid_ = false;
};

}  // namespace tavrell_downloader::ui::terminal
