#include "platform/interruption.hpp"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/posix/deferred_interruptions.hpp"
#include "platform/terminal.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(interrupting_signals)]{};
int guard_depth = 0;

// The thread that creates and publishes the files: the clean-up runs on it alone. Written
// by the first guard, before the handlers that read it are installed.
pthread_t main_thread{};

std::atomic<InterruptionReport> interruption_report{nullptr};
static_assert(std::atomic<InterruptionReport>::is_always_lock_free);

// Process-wide by nature: a signal handler has no other way to learn which files to delete. A
// slot's path is written only while the slot is free and published by setting `used`, so the
// handler reads either nothing or a whole path.
struct FileSlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX]{};
};
// One invoice and one history save are the most the program has open at a time.
std::array<FileSlot, 4> files_to_delete{};

void delete_registered_files() noexcept {
  for (FileSlot& slot : files_to_delete) {
    if (slot.used.load(std::memory_order_acquire)) ::unlink(slot.path);
  }
}

extern "C" void put_right_and_reraise(int signal_number) {
  const int saved_errno = errno;
  // Any thread not holding the signal back may receive it: libsecret's D-Bus thread, curl's
  // resolver, our spinner. Cleaning up there would race the main thread, which could create
  // the next temporary file after the sweep and before the process ends. The main thread
  // holds the signals back while it creates and registers a file, so there the sweep always
  // sees every file there is.
  if (!::pthread_equal(::pthread_self(), main_thread)) {
    ::pthread_kill(main_thread, signal_number);
    errno = saved_errno;
    return;
  }
  delete_registered_files();
  if (const InterruptionReport report = interruption_report.load()) report(signal_number);
  restore_terminal_now();
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(signal_number, &default_action, nullptr);
  errno = saved_errno;
  // Still blocked inside the handler, the signal is delivered with its default action as soon
  // as the handler returns.
  ::raise(signal_number);
}

int register_file(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= PATH_MAX) return -1;
  for (std::size_t index = 0; index < files_to_delete.size(); ++index) {
    FileSlot& slot = files_to_delete[index];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, text.c_str(), text.size() + 1);
    slot.used.store(true, std::memory_order_release);
    return static_cast<int>(index);
  }
  return -1;
}

}  // namespace

void set_interruption_report(InterruptionReport report) { interruption_report.store(report); }

const char* interruption_signal_name(int signal) noexcept {
  switch (signal) {
    case SIGINT: return "INT";
    case SIGTERM: return "TERM";
    case SIGHUP: return "HUP";
    default: return nullptr;
  }
}

InterruptionGuard::InterruptionGuard() {
  if (guard_depth++ > 0) return;
  main_thread = ::pthread_self();
  struct sigaction action {};
  action.sa_handler = put_right_and_reraise;
  // One interruption is put right at a time; a second signal waits until the first has
  // ended the process.
  action.sa_mask = posix::interrupting_signal_set();
  for (std::size_t i = 0; i < std::size(interrupting_signals); ++i) {
    ::sigaction(interrupting_signals[i], &action, &previous_actions[i]);
  }
}

InterruptionGuard::~InterruptionGuard() {
  if (--guard_depth > 0) return;
  for (std::size_t i = 0; i < std::size(interrupting_signals); ++i) {
    ::sigaction(interrupting_signals[i], &previous_actions[i], nullptr);
  }
}

DeleteOnInterruption::DeleteOnInterruption(const std::filesystem::path& path) : slot_(register_file(path)) {}

DeleteOnInterruption::~DeleteOnInterruption() {
  if (slot_ >= 0) files_to_delete[static_cast<std::size_t>(slot_)].used.store(false, std::memory_order_release);
}

}  // namespace tavrell_downloader::platform
