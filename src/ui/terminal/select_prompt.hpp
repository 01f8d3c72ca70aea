#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/terminal/frame.hpp"
#include "ui/terminal/glyphs.hpp"
#include "ui/terminal/key.hpp"
#include "ui/terminal/line_editor.hpp"

namespace tavrell_downloader::ui::terminal {

// A single-choice list. Typing filters the entries to those whose label contains the typed
// text, ignoring letter case; the arrows move the highlighted entry. Every entry is shown
// when the list has room; otherwise the list scrolls, and a row above or below it says how
// many entries are out of sight there, so that none is hidden without a sign.
class SelectPrompt {
 public:
  using Answer = std::size_t;  // index into the labels

  // `list_rows`: the rows the entries may take, those "more" rows included.
  SelectPrompt(std::string question, std::vector<std::string> labels, std::size_t list_rows,
               const Glyphs& glyphs = unicode_glyphs);

  // The chosen entry once Enter is pressed on one; nothing while the prompt stays open.
  std::optional<Answer> handle(const Key& key);

  Frame frame() const;
  Frame record(Answer answer) const;
  Frame record_note(std::string_view note) const;

 private:
  void apply_filter();
  void move(std::ptrdiff_t steps, bool wrap);
  // How many entries are shown at once.
  std::size_t window() const;
  Line more_line(std::string_view arrow, std::size_t hidden) const;

  std::string question_;
  std::vector<std::string> labels_;
  std::size_t list_rows_;
  const Glyphs& glyphs_;
  LineEditor filter_;
  std::vector<std::size_t> matches_;  // indices into labels_
  std::size_t highlighted_ = 0;       // index into matches_
  std::size_t first_visible_ = 0;     // index into matches_
};

}  // namespace tavrell_downloader::ui::terminal
