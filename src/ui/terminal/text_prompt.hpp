#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/terminal/frame.hpp"
#include "ui/terminal/key.hpp"
#include "ui/terminal/line_editor.hpp"

namespace tavrell_downloader::ui::terminal {

// Checks the typed text when Enter is pressed: nothing when it is accepted, otherwise the
// message shown below the prompt, which then stays open.
using TextValidator = std::function<std::optional<std::string>(std::string_view)>;

enum class Echo {
  Visible,
  Hidden,  // a password: nothing is shown until Ctrl+R reveals it
};

// A one-line text prompt.
class TextPrompt {
 public:
  using Answer = std::string;

  TextPrompt(std::string question, Echo echo, TextValidator validator = {});

  std::optional<Answer> handle(const Key& key);

  Frame frame() const;
  Frame record(const Answer& answer) const;
  Frame record_note(std::string_view note) const;

 private:
  bool shows_text() const { return echo_ == Echo::Visible || revealed_; }

  std::string question_;
  Echo echo_;
  TextValidator validator_;
  LineEditor editor_;
  std::optional<std::string> error_;
  bool revealed_ = false;
};

}  // namespace tavrell_downloader::ui::terminal
