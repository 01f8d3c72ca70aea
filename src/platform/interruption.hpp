#pragma once

#include <filesystem>

// What the process puts right when SIGINT, SIGTERM or SIGHUP ends it (Ctrl+C while no prompt
// reads keys, a closed terminal window, a shutdown): the terminal goes back to normal and
// files not yet published are deleted, so that an interrupted download leaves neither a
// broken shell nor a temporary file in the user's folder.
namespace tavrell_downloader::platform {

// While one of these lives, the three signals first put things right and then end the process
// with the signal's default action. Guards nest; the first one installs the handlers and the
// last one gone puts the previous handlers back. Create and destroy them on the program's
// main thread only: the clean-up always runs there, so that it cannot race the thread that
// creates the files (a signal the system hands to another thread is passed on to it).
class InterruptionGuard {
 public:
  InterruptionGuard();
  InterruptionGuard(const InterruptionGuard&) = delete;
  InterruptionGuard& operator=(const InterruptionGuard&) = delete;
  ~InterruptionGuard();
};

// What the program adds to the clean-up once the files are gone: a log record that names
// the signal. (The screen is put right by restore_terminal_now(), which runs after it.) It runs inside the signal handler on the
// program's main thread, so it may only make async-signal-safe calls, apart from the
// log writer's own try-only path. Set once, early at start-up; the signal is passed as its
// number.
using InterruptionReport = void (*)(int signal) noexcept;
void set_interruption_report(InterruptionReport report);

// The short name of a signal the report is given ("INT", "TERM", …), for the log record;
// null for any other number. Safe inside a signal handler.
const char* interruption_signal_name(int signal) noexcept;

// Deletes a file should an interruption end the process while this object lives: a temporary
// file on its way to being published. It holds a guard of its own, so the handlers are in
// place for as long as the file needs them. There are a few slots only; a file that finds
// none, or whose path is too long to keep, is left behind when the process is interrupted, as
// it would be after SIGKILL.
class DeleteOnInterruption {
 public:
  explicit DeleteOnInterruption(const std::filesystem::path& path);
  DeleteOnInterruption(const DeleteOnInterruption&) = delete;
  DeleteOnInterruption& operator=(const DeleteOnInterruption&) = delete;
  ~DeleteOnInterruption();

 private:
  InterruptionGuard guard_;
  int slot_;  // -1 when the file could not be registered
};

}  // namespace tavrell_downloader::platform
