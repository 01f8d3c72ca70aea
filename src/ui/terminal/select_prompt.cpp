#include "ui/terminal/select_prompt.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "text/utf8.hpp"
#include "ui/terminal/question_line.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

// The hint line, after the arrows glyph.
constexpr std::string_view help_after_arrows = " to move, enter to select, type to filter";
// A list that does not fit keeps a row above and below its entries for the "more" rows.
constexpr std::size_t more_rows = 2;
constexpr std::string_view no_match_text = "No entry matches the typed text.";

std::u32string folded(std::string_view text) {
  std::u32string out;
  std::size_t position = 0;
  while (position < text.size()) {
    const auto c = static_cast<UChar32>(text::decode_next(text, position));
    out += static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
  }
  return out;
}

}  // namespace

SelectPrompt::SelectPrompt(std::string question, std::vector<std::string> labels,
                           std::size_t list_rows, const Glyphs& glyphs)
    : question_(std::move(question)),
      labels_(std::move(labels)),
      list_rows_(std::max<std::size_t>(list_rows, 1)),
      glyphs_(glyphs) {
  apply_filter();
}

std::size_t SelectPrompt::window() const {
  if (matches_.size() <= list_rows_) return std::max<std::size_t>(matches_.size(), 1);
  return list_rows_ > more_rows ? list_rows_ - more_rows : 1;
}

std::optional<SelectPrompt::Answer> SelectPrompt::handle(const Key& key) {
  const auto page = static_cast<std::ptrdiff_t>(window());
  switch (key.code) {
    case KeyCode::Enter:
      if (matches_.empty()) return std::nullopt;
      return matches_[highlighted_];
    case KeyCode::Up:
      move(-1, true);
      return std::nullopt;
    case KeyCode::Down:
      move(1, true);
      return std::nullopt;
    case KeyCode::PageUp:
      move(-page, false);
      return std::nullopt;
    case KeyCode::PageDown:
      move(page, false);
      return std::nullopt;
    default:
      break;
  }
  const std::string before = filter_.text();
  filter_.handle(key);
  if (filter_.text() != before) apply_filter();
  return std::nullopt;
}

void SelectPrompt::apply_filter() {
  const std::u32string needle = folded(filter_.text());
  matches_.clear();
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    if (folded(labels_[i]).find(needle) != std::u32string::npos) matches_.push_back(i);
  }
  highlighted_ = 0;
  first_visible_ = 0;
}

void SelectPrompt::move(std::ptrdiff_t steps, bool wrap) {
  if (matches_.empty()) return;
  const auto count = static_cast<std::ptrdiff_t>(matches_.size());
  std::ptrdiff_t target = static_cast<std::ptrdiff_t>(highlighted_) + steps;
  target =
      wrap ? (target % count + count) % count : std::clamp<std::ptrdiff_t>(target, 0, count - 1);
  highlighted_ = static_cast<std::size_t>(target);
  if (highlighted_ < first_visible_) first_visible_ = highlighted_;
  if (highlighted_ >= first_visible_ + window()) first_visible_ = highlighted_ + 1 - window();
}

Line SelectPrompt::more_line(std::string_view arrow, std::size_t hidden) const {
  return Line{.spans = {Span{fmt::format("  {} {} more", arrow, hidden), Style::Hint}},
              .overflow = Overflow::Truncate};
}

Frame SelectPrompt::frame() const {
  Frame frame;
  frame.lines.push_back(question_line(question_, Span{filter_.text(), Style::Answer}));
  frame.cursor = CursorPosition{
      .line = 0, .cells = question_prefix_cells(question_) + filter_.cells_before_cursor()};
  const std::size_t end = std::min(matches_.size(), first_visible_ + window());
  if (first_visible_ > 0) frame.lines.push_back(more_line(glyphs_.more_above, first_visible_));
  for (std::size_t i = first_visible_; i < end; ++i) {
    const bool chosen = i == highlighted_;
    frame.lines.push_back(
        Line{.spans = {Span{chosen ? "> " : "  ", Style::Marker},
                       Span{labels_[matches_[i]], chosen ? Style::Answer : Style::Plain}},
             .overflow = Overflow::Truncate});
  }
  if (end < matches_.size()) frame.lines.push_back(more_line(glyphs_.more_below, matches_.size() - end));
  if (matches_.empty()) {
    frame.lines.push_back(Line{.spans = {Span{std::string(no_match_text), Style::Error}},
                               .overflow = Overflow::Truncate});
  }
  frame.lines.push_back(Line{.spans = {Span{fmt::format("{}{}", glyphs_.arrows, help_after_arrows), Style::Hint}},
                             .overflow = Overflow::Truncate});
  return frame;
}

Frame SelectPrompt::record(Answer answer) const {
  return record_frame(question_, labels_[answer], Style::Answer);
}

Frame SelectPrompt::record_note(std::string_view note) const {
  return record_frame(question_, note, Style::Hint);
}

}  // namespace tavrell_downloader::ui::terminal
