#pragma once

namespace tavrell_downloader::ui::terminal {

enum class KeyCode {
  Character,
  Enter,
  Escape,
  Interrupt,     // Ctrl+C
  ToggleReveal,  // Ctrl+R
  Backspace,
  Delete,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Ignored,  // a key or sequence no prompt uses
};

struct Key {
  KeyCode code = KeyCode::Ignored;
  char32_t character = 0;  // for KeyCode::Character only

  friend bool operator==(const Key&, const Key&) = default;
};

}  // namespace tavrell_downloader::ui::terminal
