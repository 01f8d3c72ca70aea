#include "platform/terminal.hpp"

#include "platform/posix/deferred_interruptions.hpp"
#include "platform/screen_epilogue.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace tavrell_downloader::platform {
namespace {

constexpr int input_fd = STDIN_FILENO;
constexpr int output_fd = STDERR_FILENO;
constexpr std::string_view show_cursor = "\x1b[?25h";
constexpr std::string_view hide_cursor = "\x1b[?25l";

// Process-wide by nature: a signal handler has no other way to learn what to put back.
// Written only by the thread that enters raw mode or hides the cursor, read by handlers.
termios saved_termios{};
std::atomic<bool> raw_mode_active{false};
std::atomic<bool> cursor_hidden{false};

std::error_code last_error() { return {errno, std::generic_category()}; }

// Only async-signal-safe calls, since signal handlers use it too. Returns 0 or the errno.
int write_all(std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(output_fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The codeset of a locale name such as "de_DE.UTF-8@euro": between the full stop and the
// modifier. Compared without letter case and hyphens, since "utf8" and "UTF-8" are both
// in use.
bool names_utf8_codeset(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = locale.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string normalised;
  for (const char c : codeset) {
    if (c == '-') continue;
    normalised += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return normalised == "utf8";
}

}  // namespace

bool terminal_text_is_utf8() {
  // The first of the three that is set and not empty decides, as setlocale() would.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return names_utf8_codeset(value);
  }
  return false;
}

bool input_is_terminal() { return ::isatty(input_fd) == 1; }

bool error_output_is_terminal() { return ::isatty(output_fd) == 1; }

bool standard_output_is_redirected() { return ::isatty(STDOUT_FILENO) != 1; }

void wait_until_standard_output_is_read(std::chrono::milliseconds limit) {
  struct stat status {};
  if (::fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
  // A pipe gives no event for "read empty"; its unread byte count is looked at in short steps.
  constexpr std::chrono::milliseconds step{2};
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int unread = 0;
    if (::ioctl(STDOUT_FILENO, FIONREAD, &unread) != 0 || unread == 0) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(step);
  }
}

std::optional<TerminalSize> terminal_size() {
  winsize size{};
  if (::ioctl(output_fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return std::nullopt;
  }
  return TerminalSize{.columns = size.ws_col, .rows = size.ws_row};
}

std::expected<void, std::error_code> write_to_terminal(std::string_view bytes) {
  if (const int error = write_all(bytes); error != 0) {
    return std::unexpected(std::error_code{error, std::generic_category()});
  }
  return {};
}

std::expected<void, std::error_code> draw_on_terminal(std::string_view bytes, std::string_view epilogue) {
  const posix::DeferredInterruptions deferred;
  auto written = write_to_terminal(bytes);
  keep_screen_epilogue(epilogue);
  return written;
}

std::expected<std::string, std::error_code> read_input(
    std::optional<std::chrono::milliseconds> timeout) {
  pollfd request{.fd = input_fd, .events = POLLIN, .revents = 0};
  const int timeout_ms = timeout ? static_cast<int>(timeout->count()) : -1;
  int ready = 0;
  do {
    ready = ::poll(&request, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return std::unexpected(last_error());
  if (ready == 0) return std::string{};

  char byte = 0;
  ssize_t count = 0;
  do {
    count = ::read(input_fd, &byte, 1);
  } while (count < 0 && errno == EINTR);
  if (count < 0) return std::unexpected(last_error());
  if (count == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
  return std::string(1, byte);
}

std::expected<RawMode, std::error_code> RawMode::enter() {
  if (raw_mode_active.load()) {
    return std::unexpected(std::make_error_code(std::errc::device_or_resource_busy));
  }
  termios original{};
  if (::tcgetattr(input_fd, &original) != 0) return std::unexpected(last_error());

  termios raw = original;
  // Output processing stays on, so a line break still returns the carriage.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;

  saved_termios = original;
  raw_mode_active.store(true);
  // TCSANOW keeps keys typed ahead of the prompt instead of discarding them.
  if (::tcsetattr(input_fd, TCSANOW, &raw) != 0) {
    const std::error_code error = last_error();
    raw_mode_active.store(false);
    return std::unexpected(error);
  }
  return RawMode{};
}

RawMode::RawMode(RawMode&& other) noexcept : active_(other.active_) { other.active_ = false; }

RawMode::~RawMode() {
  if (!active_) return;
  ::tcsetattr(input_fd, TCSANOW, &saved_termios);
  raw_mode_active.store(false);
}

std::expected<void, std::error_code> set_cursor_hidden(bool hidden) {
  cursor_hidden.store(hidden);
  return write_to_terminal(hidden ? hide_cursor : show_cursor);
}

void restore_terminal_now() noexcept {
  const int saved_errno = errno;
  if (raw_mode_active.exchange(false)) ::tcsetattr(input_fd, TCSANOW, &saved_termios);
  write_all(take_screen_epilogue());
  if (cursor_hidden.exchange(false)) write_all(show_cursor);
  errno = saved_errno;
}

}  // namespace tavrell_downloader::platform
