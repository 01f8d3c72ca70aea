#pragma once

#include <string_view>

// What puts the screen right should the program end while something is drawn in place: a
// prompt whose cursor stands inside its frame, a progress line. The drawing code sets the
// bytes with each redraw (draw_on_terminal); restore_terminal_now() (platform/terminal.hpp) writes them once,
// so that a signal, a closed console or a crash leaves the shell's prompt on a fresh line
// below what was drawn instead of inside it.
namespace tavrell_downloader::platform {

// Keeps a copy of `bytes` (cut at 63 bytes, which no sequence of ours reaches; empty: there
// is nothing to put right). Callers draw under one lock, so two of them never keep at once;
// the handler that takes the bytes reads a copy no caller touches until the next keep but
// one.
void keep_screen_epilogue(std::string_view bytes) noexcept;

// The bytes set last, or nothing; the slot is empty afterwards. Async-signal safe.
std::string_view take_screen_epilogue() noexcept;

}  // namespace tavrell_downloader::platform
