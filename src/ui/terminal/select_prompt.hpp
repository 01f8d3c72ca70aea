#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/terminal/frame.hpp"
#include "ui/terminal/key.hpp"
#include "ui/terminal/line_editor.hpp"

namespace tavrell_downloader::ui::terminal {

inline constexpr std::size_t default_visible_entries = 7;

// A single-choice list. Typing filters the entries to those whose label contains the typed
// text, ignoring letter case; the arrows move the highlighted entry and the list scrolls
// when there are more entries than rows.
class SelectPrompt {
 public:
  using Answer = std::size_t;  // index into the labels

  SelectPrompt(std::string question, std::vector<std::string> labels,
               std::size_t visible_entries = default_visible_entries);

  // The chosen entry once Enter is pressed on one; nothing while the prompt stays open.
  std::optional<Answer> handle(const Key& key);

  Frame frame() const;
  Frame record(Answer answer) const;
  Frame record_note(std::string_view note) const;

 private:
  void apply_filter();
  void move(std::ptrdiff_t steps, bool wrap);

  std::string question_;
  std::vector<std::string> labels_;
  std::size_t visible_entries_;
  LineEditor filter_;
  std::vector<std::size_t> matches_;  // indices into labels_
  std::size_t highlighted_ = 0;       // index into matches_
  std::size_t first_visible_ = 0;     // index into matches_
};

}  // namespace tavrell_downloader::ui::terminal
