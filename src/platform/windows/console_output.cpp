#include "platform/windows/console_output.hpp"

#include <atomic>
#include <cstdlib>

#include "platform/windows/write_all.hpp"

namespace tavrell_downloader::platform::windows {
namespace {

// Process-wide by nature, like the console itself. Set up once, under the flag, by the
// first writer; read by restore_console_output on any thread.
std::atomic<bool> prepared{false};
std::atomic<bool> changed{false};
UINT original_code_page = 0;
struct SavedMode {
  HANDLE handle = nullptr;
  DWORD mode = 0;
};
SavedMode saved_modes[2]{};  // standard output and standard error

void restore_at_exit() { restore_console_output(); }

void prepare_console() noexcept {
  if (prepared.exchange(true)) return;
  original_code_page = ::GetConsoleOutputCP();
  const DWORD streams[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (std::size_t i = 0; i < std::size(streams); ++i) {
    const HANDLE handle = ::GetStdHandle(streams[i]);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) continue;
    saved_modes[i] = {handle, mode};
    ::SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  if (original_code_page != 0) ::SetConsoleOutputCP(CP_UTF8);
  changed.store(true);
  std::atexit(restore_at_exit);
}

}  // namespace

std::expected<void, std::error_code> write_output(HANDLE handle, std::string_view bytes) noexcept {
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) prepare_console();
  return write_all(handle, bytes);
}

void restore_console_output() noexcept {
  if (!changed.exchange(false)) return;
  for (const SavedMode& saved : saved_modes) {
    if (saved.handle != nullptr) ::SetConsoleMode(saved.handle, saved.mode);
  }
  if (original_code_page != 0) ::SetConsoleOutputCP(original_code_page);
}

}  // namespace tavrell_downloader::platform::windows
