#include "ui/terminal/line_editor.hpp"

#include "text/display_width.hpp"
#include "text/utf8.hpp"

namespace tavrell_downloader::ui::terminal {

bool LineEditor::handle(const Key& key) {
  switch (key.code) {
    case KeyCode::Character:
      characters_.insert(cursor_++, 1, key.character);
      return true;
    case KeyCode::Backspace:
      if (cursor_ > 0) characters_.erase(--cursor_, 1);
      return true;
    case KeyCode::Delete:
      if (cursor_ < characters_.size()) characters_.erase(cursor_, 1);
      return true;
    case KeyCode::Left:
      if (cursor_ > 0) --cursor_;
      return true;
    case KeyCode::Right:
      if (cursor_ < characters_.size()) ++cursor_;
      return true;
    case KeyCode::Home:
      cursor_ = 0;
      return true;
    case KeyCode::End:
      cursor_ = characters_.size();
      return true;
    default:
      return false;
  }
}

std::string LineEditor::text() const {
  std::string out;
  for (const char32_t c : characters_) text::append_utf8(out, c);
  return out;
}

std::size_t LineEditor::cells_before_cursor() const {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < cursor_; ++i) {
    cells += static_cast<std::size_t>(text::display_width(characters_[i]));
  }
  return cells;
}

}  // namespace tavrell_downloader::ui::terminal
