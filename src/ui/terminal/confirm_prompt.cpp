#include "ui/terminal/confirm_prompt.hpp"

#include <algorithm>
#include <cctype>

#include "ui/terminal/question_line.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

constexpr std::string_view invalid_answer = "Type y for yes or n for no.";

std::optional<bool> read_answer(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (text == "y" || text == "yes") return true;
  if (text == "n" || text == "no") return false;
  return std::nullopt;
}

}  // namespace

ConfirmPrompt::ConfirmPrompt(std::string question, bool default_answer)
    : question_(std::move(question)), default_answer_(default_answer) {}

std::optional<ConfirmPrompt::Answer> ConfirmPrompt::handle(const Key& key) {
  if (key.code != KeyCode::Enter) {
    editor_.handle(key);
    return std::nullopt;
  }
  if (editor_.empty()) return default_answer_;
  const std::optional<bool> answer = read_answer(editor_.text());
  invalid_ = !answer;
  return answer;
}

Frame ConfirmPrompt::frame() const {
  const std::string hint = default_answer_ ? "(Y/n) " : "(y/N) ";
  Line first = question_line(question_, Span{hint, Style::Hint});
  first.spans.push_back(Span{editor_.text(), Style::Plain});
  Frame frame{.lines = {std::move(first)},
              .cursor = CursorPosition{.line = 0,
                                       .cells = question_prefix_cells(question_) + hint.size() +
                                                editor_.cells_before_cursor()}};
  if (invalid_) {
    frame.lines.push_back(Line{.spans = {Span{std::string(invalid_answer), Style::Error}}});
  }
  return frame;
}

Frame ConfirmPrompt::record(Answer answer) const {
  return record_frame(question_, answer ? "Yes" : "No", Style::Answer);
}

Frame ConfirmPrompt::record_note(std::string_view note) const {
  return record_frame(question_, note, Style::Hint);
}

}  // namespace tavrell_downloader::ui::terminal
