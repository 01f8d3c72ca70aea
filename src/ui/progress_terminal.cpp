#include "ui/progress_terminal.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

#include "ui/progress_line.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::chrono::milliseconds spinner_interval{100};

// What takes the indicator off the screen when an interruption ends the run while it is
// shown: back to the start of its row and erase it (with the "^C" the terminal echoed
// there), or, on a terminal that cannot erase, a line break so that the shell's prompt does
// not start on it. Null while no indicator is shown.
std::atomic<const char*> indicator_eraser{nullptr};
constexpr const char* erase_row = "\r\x1b[K";
constexpr const char* leave_row = "\n";

// Drawing is best-effort: a progress display that cannot be written must not stop the
// download it reports on.
void write_best_effort(std::string_view bytes) noexcept { (void)platform::write_to_terminal(bytes); }

}  // namespace

TerminalProgress::TerminalProgress()
    : enabled_(platform::error_output_is_terminal()),
      capabilities_(terminal::error_output_capabilities()),
      renderer_(capabilities_) {}

TerminalProgress::~TerminalProgress() { clear(); }

void TerminalProgress::show_spinner() {
  if (!enabled_) return;
  stop_spinner();
  begin_indicator();
  std::lock_guard lock(mutex_);
  bar_.reset();
  draw_locked(spinner_line(0));
  spinner_stopping_ = false;
  spinner_ = std::thread([this] {
    std::unique_lock thread_lock(mutex_);
    for (std::size_t tick = 1;; ++tick) {
      if (wake_.wait_for(thread_lock, spinner_interval, [this] { return spinner_stopping_; })) return;
      draw_locked(spinner_line(tick));
    }
  });
}

void TerminalProgress::show_bar(ProgressBar bar, std::uint64_t length) {
  if (!enabled_) return;
  stop_spinner();
  begin_indicator();
  std::lock_guard lock(mutex_);
  bar_ = Bar{.kind = bar, .position = 0, .length = length};
  draw_locked(bar_line(bar, 0, length));
}

void TerminalProgress::set_position(std::uint64_t position) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (!bar_) return;
  bar_->position = position;
  draw_locked(bar_line(bar_->kind, position, bar_->length));
}

void TerminalProgress::clear() {
  if (!enabled_) return;
  stop_spinner();
  {
    std::lock_guard lock(mutex_);
    bar_.reset();
    if (!shown_) return;
    erase_locked();
    shown_ = false;
    if (capabilities_.cursor_movement) (void)platform::set_cursor_hidden(false);
  }
  indicator_eraser.store(nullptr);
  interruption_guard_.reset();
}

void TerminalProgress::stop_spinner() {
  if (!spinner_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    spinner_stopping_ = true;
  }
  wake_.notify_one();
  spinner_.join();
}

void TerminalProgress::begin_indicator() {
  // Whatever the program wrote to standard output belongs above the indicator.
  std::fflush(stdout);
  if (!interruption_guard_) interruption_guard_ = std::make_unique<platform::InterruptionGuard>();
  std::lock_guard lock(mutex_);
  if (shown_) {
    erase_locked();
    return;
  }
  shown_ = true;
  indicator_eraser.store(capabilities_.cursor_movement ? erase_row : leave_row);
  if (capabilities_.cursor_movement) (void)platform::set_cursor_hidden(true);
}

void TerminalProgress::draw_locked(terminal::Line line) {
  // A line too long for the terminal continues on the next row where the rows can be taken
  // back; without cursor movement it is cut instead.
  line.overflow =
      capabilities_.cursor_movement ? terminal::Overflow::Wrap : terminal::Overflow::Truncate;
  write_best_effort(renderer_.draw(terminal::Frame{.lines = {std::move(line)}, .cursor = {}},
                                   terminal::current_size()));
}

void TerminalProgress::erase_locked() {
  write_best_effort(renderer_.clear(terminal::current_size()));
}

void erase_indicator_now() noexcept {
  if (const char* eraser = indicator_eraser.exchange(nullptr)) write_best_effort(eraser);
}

}  // namespace tavrell_downloader::ui
