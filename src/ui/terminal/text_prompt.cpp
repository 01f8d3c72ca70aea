#include "ui/terminal/text_prompt.hpp"

#include "ui/terminal/question_line.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr std::string_view reveal_help = "ctrl+r to show or hide the password";
// Stands for any password in the record, so that not even its length is left on screen.
constexpr std::string_view password_record = "********";

}  // namespace

TextPrompt::TextPrompt(std::string question, Echo echo, TextValidator validator)
    : question_(std::move(question)), echo_(echo), validator_(std::move(validator)) {}

std::optional<TextPrompt::Answer> TextPrompt::handle(const Key& key) {
  if (key.code == KeyCode::ToggleReveal && echo_ == Echo::Hidden) {
    revealed_ = !revealed_;
    return std::nullopt;
  }
  if (key.code != KeyCode::Enter) {
    editor_.handle(key);
    return std::nullopt;
  }
  std::string text = editor_.text();
  if (validator_) {
    error_ = validator_(text);
    if (error_) return std::nullopt;
  }
  return text;
}

Frame TextPrompt::frame() const {
  Frame frame;
  frame.lines.push_back(
      question_line(question_, Span{shows_text() ? editor_.text() : "", Style::Plain}));
  frame.cursor = CursorPosition{.line = 0,
                                .cells = question_prefix_cells(question_) +
                                         (shows_text() ? editor_.cells_before_cursor() : 0)};
  if (error_) frame.lines.push_back(Line{.spans = {Span{*error_, Style::Error}}});
  if (echo_ == Echo::Hidden) {
    frame.lines.push_back(Line{.spans = {Span{std::string(reveal_help), Style::Hint}}});
  }
  return frame;
}

Frame TextPrompt::record(const Answer& answer) const {
  return record_frame(question_, echo_ == Echo::Hidden ? password_record : answer, Style::Answer);
}

Frame TextPrompt::record_note(std::string_view note) const {
  return record_frame(question_, note, Style::Hint);
}

}  // namespace tavrell_downloader::ui::terminal
