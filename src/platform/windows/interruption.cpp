#include "platform/interruption.hpp"

#include <windows.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/terminal.hpp"
#include "platform/windows/wide_text.hpp"

// Windows has no signals for this: Ctrl+C, Ctrl+Break and the console window's close button
// reach a handler that the system runs on a thread of its own. The handler puts things right
// and hands the event on, so that the system's default handler ends the process as it would
// have without us (a closed window gives us about five seconds for that).
namespace tavrell_downloader::platform {
namespace {

int guard_depth = 0;

// Process-wide by nature: the handler has no other way to learn which files to delete. A
// slot's path is written only while the slot is free and published by setting `used`, so
// the handler's thread reads either nothing or a whole path.
constexpr std::size_t longest_kept_path = 4096;
struct FileSlot {
  std::atomic<bool> used{false};
  wchar_t path[longest_kept_path]{};
};
// One invoice and one history save are the most the program has open at a time.
std::array<FileSlot, 4> files_to_delete{};

std::atomic<InterruptionReport> interruption_report{nullptr};

// The report names the C runtime's signal that stands for the event: the console's close
// button is the nearest thing Windows has to a terminal hanging up.
int signal_for(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;
  }
}

void delete_registered_files() noexcept {
  // The temporary file is still open for writing on the main thread; it was opened with
  // FILE_SHARE_DELETE, so the name goes now and the data when the process ends.
  for (FileSlot& slot : files_to_delete) {
    if (slot.used.load(std::memory_order_acquire)) ::DeleteFileW(slot.path);
  }
}

BOOL WINAPI put_right_and_pass_on(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      delete_registered_files();
      if (const InterruptionReport report = interruption_report.load()) report(signal_for(event));
      restore_terminal_now();
      return FALSE;
    default:
      return FALSE;
  }
}

int register_file(const std::filesystem::path& path) {
  const std::wstring text = windows::api_path(path);
  if (text.size() >= longest_kept_path) return -1;
  for (std::size_t index = 0; index < files_to_delete.size(); ++index) {
    FileSlot& slot = files_to_delete[index];
    if (slot.used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.path, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    slot.used.store(true, std::memory_order_release);
    return static_cast<int>(index);
  }
  return -1;
}

}  // namespace

InterruptionGuard::InterruptionGuard() {
  if (guard_depth++ > 0) return;
  ::SetConsoleCtrlHandler(put_right_and_pass_on, TRUE);
}

InterruptionGuard::~InterruptionGuard() {
  if (--guard_depth > 0) return;
  ::SetConsoleCtrlHandler(put_right_and_pass_on, FALSE);
}

void set_interruption_report(InterruptionReport report) { interruption_report.store(report); }

const char* interruption_signal_name(int signal) noexcept {
  switch (signal) {
    case SIGINT: return "INT";
    case SIGBREAK: return "BREAK";
    case SIGTERM: return "TERM";
    default: return nullptr;
  }
}

DeleteOnInterruption::DeleteOnInterruption(const std::filesystem::path& path) : slot_(register_file(path)) {}

DeleteOnInterruption::~DeleteOnInterruption() {
  if (slot_ >= 0) files_to_delete[static_cast<std::size_t>(slot_)].used.store(false, std::memory_order_release);
}

}  // namespace tavrell_downloader::platform
