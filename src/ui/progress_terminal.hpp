#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/interruption.hpp"
#include "platform/terminal.hpp"
#include "ui/progress.hpp"
#include "ui/terminal/capabilities.hpp"
#include "ui/terminal/frame.hpp"
#include "ui/terminal/glyphs.hpp"
#include "ui/terminal/renderer.hpp"

namespace tavrell_downloader::ui {

// The progress display on standard error. When standard error is not a terminal nothing is
// drawn at all, so a redirected error stream holds only messages.
//
// The spinner is redrawn every 100 ms by a thread of its own, the only one that draws
// besides the program's main thread (a download's background sync may run beside it, but
// never writes to the terminal); it exists only while the spinner is shown and is stopped
// and joined before anything else is drawn. Its stop is a flag under the mutex that the
// thread checks at every tick, so it ends within one interval even when the wake-up is lost.
// A stop_token wait (condition_variable_any with a stop_callback) hung for good here on
// Windows: the callback's completion semaphore of GCC 12's library can miss its wake-up on
// MinGW, leaving the spinner thread waiting and the main thread joining it forever.
//
// Should the program end while an indicator is shown (a signal, a crash), the terminal's
// restore writes the erasing sequence kept after each redraw (platform/screen_epilogue.hpp),
// so the shell's prompt starts on a clean row.
class TerminalProgress final : public ProgressDisplay {
 public:
  TerminalProgress();
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;
  ~TerminalProgress() override;

  void show_spinner() override;
  void show_bar(ProgressBar bar, std::uint64_t length) override;
  void set_position(std::uint64_t position) override;
  void clear() override;

 private:
  struct Bar {
    ProgressBar kind;
    std::uint64_t position;
    std::uint64_t length;
  };

  void stop_spinner();
  void begin_indicator();
  // Caller holds mutex_. The spinner at `tick`, or the bar when one is shown, laid out for
  // the terminal's size at this moment, so that a resize is followed at the next redraw.
  void draw_locked(std::size_t tick = 0);
  void erase_locked();

  bool enabled_;
  terminal::Capabilities capabilities_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread spinner_;
  bool spinner_stopping_ = false;
  std::optional<Bar> bar_;
  terminal::Renderer renderer_;
  bool shown_ = false;
  std::unique_ptr<platform::InterruptionGuard> interruption_guard_;
};

}  // namespace tavrell_downloader::ui
