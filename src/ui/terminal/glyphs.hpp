#pragma once

#include <array>
#include <span>
#include <string_view>

namespace tavrell_downloader::ui::terminal {

// The few characters beyond ASCII that the drawing uses, and the ASCII stand-ins used where
// the user's locale is not UTF-8: a terminal set to another character set shows the UTF-8
// bytes of "↑↓" or "—" as several wrong characters, and the row widths no longer add up.
struct Glyphs {
  std::string_view arrows;      // before "to move" in the list's hint line
  std::string_view more_above;  // entries hidden above the list
  std::string_view more_below;  // entries hidden below it
  std::string_view dash;        // between the discovery bar's words and its counts
  std::string_view ellipsis;    // a cut text, and the spinner's "Listing orders…"
  char32_t replacement;         // stands for a control character in drawn text
  std::span<const std::string_view> spinner;  // the animation's steps, in order
};

inline constexpr std::array<std::string_view, 10> braille_spinner = {"⠋", "⠙", "⠹", "⠸", "⠼",
                                                                  "⠴", "⠦", "⠧", "⠇", "⠏"};
inline constexpr std::array<std::string_view, 4> ascii_spinner = {"|", "/", "-", "\\"};

inline constexpr Glyphs unicode_glyphs{
    .arrows = "↑↓",
    .more_above = "↑",
    .more_below = "↓",
    .dash = "—",
    .ellipsis = "…",
    .replacement = U'\uFFFD',
    .spinner = braille_spinner,
};

inline constexpr Glyphs ascii_glyphs{
    .arrows = "up/down",
    .more_above = "^",
    .more_below = "v",
    .dash = "-",
    .ellipsis = "...",
    .replacement = U'?',
    .spinner = ascii_spinner,
};

inline const Glyphs& glyphs_for(bool unicode) { return unicode ? unicode_glyphs : ascii_glyphs; }

}  // namespace tavrell_downloader::ui::terminal
