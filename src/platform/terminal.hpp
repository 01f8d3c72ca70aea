#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The controlling terminal as the prompts and the progress display see it: keys come from
// standard input, drawing goes to standard error so that standard output stays the
// program's results.
namespace tavrell_downloader::platform {

bool input_is_terminal();
bool error_output_is_terminal();
// Whether standard output goes somewhere other than a terminal: a pipe (`| tee out.txt`) or
// a file. Its lines may then reach the screen through another program, at a moment of that
// program's choosing.
bool standard_output_is_redirected();

// Waits, at most `limit`, until a pipe on standard output has been read empty, so that what
// the program wrote there has been taken by the program at its other end; returns at once
// for anything but a pipe. (Windows: at once; its pipes cannot be watched this way.)
void wait_until_standard_output_is_read(std::chrono::milliseconds limit);

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The size of the terminal behind standard error, asked afresh on every call so that a
// resize is seen at the next redraw; nothing when it cannot be told.
std::optional<TerminalSize> terminal_size();

// Whether the terminal shows text as UTF-8: on POSIX systems the character set the user's
// locale names (LC_ALL, else LC_CTYPE, else LANG; none of them is the C locale, which is
// ASCII); on Windows always, since the program switches its console to UTF-8.
bool terminal_text_is_utf8();

// Writes all of `bytes` to standard error.
std::expected<void, std::error_code> write_to_terminal(std::string_view bytes);

// Writes all of `bytes` to standard error and keeps `epilogue` as what puts the screen right
// should the program end before the next call (platform/screen_epilogue.hpp; empty: nothing
// is drawn in place any more). An interruption is handled before both or after both, so the
// epilogue always fits what is on the screen.
std::expected<void, std::error_code> draw_on_terminal(std::string_view bytes, std::string_view epilogue);

// Reads the next input from standard input: one byte from a terminal, one key event's bytes
// from a console, waiting at most `timeout` (forever when absent). Taking no more than
// that leaves the keys typed ahead of the next prompt queued for it, instead of in the
// buffer of a prompt that has already ended. An empty result means the time ran out. The
// end of the input is an error (std::errc::io_error): a prompt cannot be answered from a
// closed terminal.
std::expected<std::string, std::error_code> read_input(
    std::optional<std::chrono::milliseconds> timeout);

// Keys unbuffered, unechoed and without signal generation (Ctrl+C arrives as a byte) on
// standard input for as long as the value lives; the previous state is restored on
// destruction.
class RawMode {
 public:
  static std::expected<RawMode, std::error_code> enter();

  RawMode(RawMode&& other) noexcept;
  RawMode& operator=(RawMode&&) = delete;
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  ~RawMode();

 private:
  RawMode() = default;
  bool active_ = true;
};

// Hides or shows the text cursor on standard error and remembers which, so that
// restore_terminal_now() shows it again only when it was hidden.
std::expected<void, std::error_code> set_cursor_hidden(bool hidden);

// Puts the terminal back as it was before raw mode, writes the screen's epilogue
// (platform/screen_epilogue.hpp) and shows a hidden cursor. Async-signal safe (only
// tcsetattr and write), for signal handlers and the crash handler.
void restore_terminal_now() noexcept;

}  // namespace tavrell_downloader::platform
