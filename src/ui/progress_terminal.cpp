/*
 * Keeps one progress indicator on the terminal and redraws it as time passes or the position
 * moves. Both show methods first join the spinner thread, then take over the screen in
 * begin_indicator, and only then lock the mutex to set the bar and draw. An engaged bar_ makes
 * draw_locked draw the bar, an empty one the spinner.
 */
#include "ui/progress_terminal.hpp"

#include <algorithm>
#include <chrono>
#include <string>

#include "ui/progress_line.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::chrono::milliseconds spinner_interval{100};

// Drawing is best-effort: a progress display that cannot be written must not stop the
// download it reports on. `epilogue` erases what the bytes drew, should the program end
// while it stands.
void draw_best_effort(std::string_view bytes, std::string_view epilogue = {}) noexcept {
  (void)platform::draw_on_terminal(bytes, epilogue);
}

}  // namespace

TerminalProgress::TerminalProgress()
    : enabled_(platform::error_output_is_terminal()),
      capabilities_(terminal::error_output_capabilities()),
      renderer_(capabilities_) {}

// Clearing also joins the spinner thread; destroying a std::thread that is still joinable would
// terminate the program.
TerminalProgress::~TerminalProgress() { clear(); }

void TerminalProgress::show_spinner() {
  if (!enabled_) return;
  stop_spinner();
  begin_indicator();
  std::lock_guard lock(mutex_);
  bar_.reset();
  draw_locked();
  spinner_stopping_ = false;
  // The new thread waits for the mutex until this method returns. Step 0 is already drawn, so it
  // starts at tick 1.
  spinner_ = std::thread([this] {
    std::unique_lock thread_lock(mutex_);
    for (std::size_t tick = 1;; ++tick) {
      // The wait releases the mutex, which lets stop_spinner set the flag; a timeout returns false
      // and leads to the next redraw with the mutex held again.
      if (wake_.wait_for(thread_lock, spinner_interval, [this] { return spinner_stopping_; })) return;
      draw_locked(tick);
    }
  });
}

void TerminalProgress::show_bar(ProgressBar bar, std::uint64_t length) {
  if (!enabled_) return;
  stop_spinner();
  begin_indicator();
  std::lock_guard lock(mutex_);
  bar_ = Bar{.kind = bar, .position = 0, .length = length};
  draw_locked();
}

void TerminalProgress::set_position(std::uint64_t position) {
  if (!enabled_) return;
  std::lock_guard lock(mutex_);
  if (!bar_) return;
  bar_->position = position;
  draw_locked();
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
  interruption_guard_.reset();
}

void TerminalProgress::stop_spinner() {
  if (!spinner_.joinable()) return;
  {
    // The lock must end before the join, because the thread needs the mutex to leave its wait.
    std::lock_guard lock(mutex_);
    spinner_stopping_ = true;
  }
  wake_.notify_one();
  spinner_.join();
}

void TerminalProgress::begin_indicator() {
  terminal::let_standard_output_through();
  if (!interruption_guard_) interruption_guard_ = std::make_unique<platform::InterruptionGuard>();
  // Callers must not hold mutex_ yet, since it is not recursive.
  std::lock_guard lock(mutex_);
  // One indicator replaces another here: the cursor is already hidden and the interruption guard
  // held, so only the old drawing has to go.
  if (shown_) {
    erase_locked();
    return;
  }
  shown_ = true;
  if (capabilities_.cursor_movement) (void)platform::set_cursor_hidden(true);
}

void TerminalProgress::draw_locked(std::size_t tick) {
  const platform::TerminalSize size = terminal::current_size();
  const terminal::Glyphs& glyphs = terminal::glyphs_for(capabilities_.unicode);
  // The floor of 1 keeps a negative column count from turning into a huge unsigned width.
  terminal::Line line = bar_ ? bar_line(bar_->kind, bar_->position, bar_->length,
                                        static_cast<std::size_t>(std::max(size.columns, 1)), glyphs)
                             : spinner_line(tick, glyphs);
  // A line too long for the terminal continues on the next row where the rows can be taken
  // back; without cursor movement it is cut instead.
  line.overflow =
      capabilities_.cursor_movement ? terminal::Overflow::Wrap : terminal::Overflow::Truncate;
  const std::string bytes = renderer_.draw(terminal::Frame{.lines = {std::move(line)}, .cursor = {}}, size);
  draw_best_effort(bytes, renderer_.erase_sequence(size));
}

void TerminalProgress::erase_locked() { draw_best_effort(renderer_.clear(terminal::current_size())); }

}  // namespace tavrell_downloader::ui
