#include "platform/console_window.hpp"

#include <windows.h>

#include <array>

#include "platform/standard_error.hpp"

namespace tavrell_downloader::platform {
namespace {

// A console started for this program alone (Explorer's double-click) lists one process; a
// terminal's shell shares its console with the programs it starts.
bool sole_user_of_console() {
  std::array<DWORD, 2> processes{};
  return ::GetConsoleProcessList(processes.data(), static_cast<DWORD>(processes.size())) == 1;
}

}  // namespace

void keep_console_window_open_after_error() {
  if (!sole_user_of_console()) return;
  write_standard_error_line("Press Enter to close this window.");
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  // Line input as the console gives it by default, whatever mode the prompts left.
  ::SetConsoleMode(input, ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  std::array<wchar_t, 256> line{};
  DWORD read = 0;
  ::ReadConsoleW(input, line.data(), static_cast<DWORD>(line.size()), &read, nullptr);
}

}  // namespace tavrell_downloader::platform
