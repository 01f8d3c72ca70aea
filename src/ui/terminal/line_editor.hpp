#pragma once

#include <cstddef>
#include <string>

#include "ui/terminal/key.hpp"

namespace tavrell_downloader::ui::terminal {

// The text being typed at a prompt, edited character by character (never byte by byte),
// with a cursor that moves over whole characters.
class LineEditor {
 public:
  // Applies an editing or cursor key; false when the key is not one of those.
  bool handle(const Key& key);

  std::string text() const;
  bool empty() const { return characters_.empty(); }
  std::size_t cells_before_cursor() const;

 private:
  std::u32string characters_;
  std::size_t cursor_ = 0;
};

}  // namespace tavrell_downloader::ui::terminal
