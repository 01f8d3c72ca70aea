#include "platform/interruption.hpp"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/terminal.hpp"

namespace tavrell_downloader::platform {
namespace {

constexpr int interrupting_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous_actions[std::size(interrupting_signals)]{};
int guard_depth = 0;

// Process-wide by nature: a signal handler has no other way to learn which files to delete. A
// slot's path is written only while the slot is free and published by setting `used`, so a
// handler on any thread reads either nothing or a whole path.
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
  restore_terminal_now();
  delete_registered_files();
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

InterruptionGuard::InterruptionGuard() {
  if (guard_depth++ > 0) return;
  struct sigaction action {};
  action.sa_handler = put_right_and_reraise;
  sigemptyset(&action.sa_mask);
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
