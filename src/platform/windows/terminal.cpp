#include "platform/terminal.hpp"

#include <windows.h>

#include <atomic>

#include "platform/screen_epilogue.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_output.hpp"
#include "platform/windows/system_error.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view hide_cursor = "\x1b[?25l";

// Process-wide by nature: the Ctrl+C handler and the crash handler have no other way to
// learn what to put back. Written only by the thread that enters raw mode or hides the
// cursor, read by the handlers.
DWORD saved_input_mode = 0;
std::atomic<bool> raw_mode_active{false};
std::atomic<bool> cursor_hidden{false};

HANDLE input_handle() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return ::GetStdHandle(STD_ERROR_HANDLE); }

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != FALSE;
}

// What a terminal program on Linux hears from an input that is no terminal (ENOTTY), so
// that the caller's message is the same on both.
std::error_code not_a_console() { return std::make_error_code(std::errc::inappropriate_io_control_operation); }

// Keys arrive as events; only the console's one reader thread (the prompts') translates them.
windows::ConsoleKeyTranslator key_translator;

// The bytes of the next event in the console's input queue; other events than keys (focus,
// mouse, window size) and key releases are consumed and give nothing.
std::expected<std::string, std::error_code> take_next_key(HANDLE input) {
  INPUT_RECORD record{};
  DWORD count = 0;
  if (!::ReadConsoleInputW(input, &record, 1, &count)) return std::unexpected(windows::last_error());
  if (count == 0 || record.EventType != KEY_EVENT) return std::string{};
  return key_translator.translate(record.Event.KeyEvent);
}

// Past the console: a pipe or a file, read as bytes as they come.
std::expected<std::string, std::error_code> read_stream(HANDLE input) {
  char buffer[256];
  DWORD count = 0;
  if (!::ReadFile(input, buffer, sizeof buffer, &count, nullptr)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::unexpected(windows::last_error());
  }
  if (count == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
  return std::string(buffer, count);
}

}  // namespace

// The console is switched to UTF-8 for the whole run (console_output), so every glyph shows.
bool terminal_text_is_utf8() { return true; }

bool standard_output_is_redirected() { return !is_console(::GetStdHandle(STD_OUTPUT_HANDLE)); }

void wait_until_standard_output_is_read(std::chrono::milliseconds) {}

bool input_is_terminal() { return is_console(input_handle()); }

bool error_output_is_terminal() { return is_console(output_handle()); }

std::optional<TerminalSize> terminal_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_handle(), &info)) return std::nullopt;
  // The visible window, not the scroll-back buffer behind it.
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  if (columns <= 0 || rows <= 0) return std::nullopt;
  return TerminalSize{.columns = columns, .rows = rows};
}

std::expected<void, std::error_code> write_to_terminal(std::string_view bytes) {
  return windows::write_output(output_handle(), bytes);
}

// The console's control handler runs on a thread of its own and cannot be held back; the
// epilogue is kept right after the bytes, which leaves the narrowest gap there is.
std::expected<void, std::error_code> draw_on_terminal(std::string_view bytes, std::string_view epilogue) {
  auto written = write_to_terminal(bytes);
  keep_screen_epilogue(epilogue);
  return written;
}

std::expected<std::string, std::error_code> read_input(std::optional<std::chrono::milliseconds> timeout) {
  const HANDLE input = input_handle();
  if (!is_console(input)) return read_stream(input);

  const ULONGLONG deadline = timeout ? ::GetTickCount64() + static_cast<ULONGLONG>(timeout->count()) : 0;
  for (;;) {
    DWORD wait = INFINITE;
    if (timeout) {
      const ULONGLONG now = ::GetTickCount64();
      wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    const DWORD ready = ::WaitForSingleObject(input, wait);
    if (ready == WAIT_TIMEOUT) return std::string{};
    if (ready != WAIT_OBJECT_0) return std::unexpected(windows::last_error());
    auto bytes = take_next_key(input);
    if (!bytes || !bytes->empty()) return bytes;
  }
}

std::expected<RawMode, std::error_code> RawMode::enter() {
  if (raw_mode_active.load()) {
    return std::unexpected(std::make_error_code(std::errc::device_or_resource_busy));
  }
  const HANDLE input = input_handle();
  DWORD original = 0;
  if (!::GetConsoleMode(input, &original)) return std::unexpected(not_a_console());

  // No line editing, no echo, and Ctrl+C as a key rather than an interruption. Window and
  // mouse events are not asked for; the prompts need only keys.
  const DWORD raw = original & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                                   ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT);
  saved_input_mode = original;
  raw_mode_active.store(true);
  if (!::SetConsoleMode(input, raw)) {
    const std::error_code error = windows::last_error();
    raw_mode_active.store(false);
    return std::unexpected(error);
  }
  return RawMode{};
}

RawMode::RawMode(RawMode&& other) noexcept : active_(other.active_) { other.active_ = false; }

RawMode::~RawMode() {
  if (!active_) return;
  ::SetConsoleMode(input_handle(), saved_input_mode);
  raw_mode_active.store(false);
}

std::expected<void, std::error_code> set_cursor_hidden(bool hidden) {
  cursor_hidden.store(hidden);
  return write_to_terminal(hidden ? hide_cursor : show_cursor);
}

void restore_terminal_now() noexcept {
  if (raw_mode_active.exchange(false)) ::SetConsoleMode(input_handle(), saved_input_mode);
  if (const std::string_view epilogue = take_screen_epilogue(); !epilogue.empty()) {
    static_cast<void>(windows::write_output(output_handle(), epilogue));
  }
  if (cursor_hidden.exchange(false)) static_cast<void>(windows::write_output(output_handle(), show_cursor));
  windows::restore_console_output();
}

}  // namespace tavrell_downloader::platform
