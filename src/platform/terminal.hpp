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

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The size of the terminal behind standard error, asked afresh on every call so that a
// resize is seen at the next redraw; nothing when it cannot be told.
std::optional<TerminalSize> terminal_size();

// Writes all of `bytes` to standard error.
std::expected<void, std::error_code> write_to_terminal(std::string_view bytes);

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

// Puts the terminal back as it was before raw mode and shows a hidden cursor. Async-signal
// safe (only tcsetattr and write), for signal handlers and the crash handler.
void restore_terminal_now() noexcept;

}  // namespace tavrell_downloader::platform
