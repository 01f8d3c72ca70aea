// A small console program for console_e2e.sh, which runs it under wine in a real
// pseudo-terminal (tmux) and types at it:
//   console_probe keys              raw mode; prints the bytes of the keys typed up to Enter
//   console_probe interrupt FOLDER  holds a half-written temporary file in FOLDER until Ctrl+C
//   console_probe output            writes UTF-8 text and shows the console's code page as it
//                                   was, while we write, and after restore_terminal_now()

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/interruption.hpp"
#include "platform/standard_output.hpp"
#include "platform/temporary_file.hpp"
#include "platform/terminal.hpp"

namespace {

using namespace tavrell_downloader::platform;

std::string hex(const std::string& bytes) {
  std::string text;
  char digits[4];
  for (const char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(byte));
    text += digits;
  }
  return text;
}

DWORD input_mode() {
  DWORD mode = 0;
  ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode);
  return mode;
}

int read_keys() {
  if (!input_is_terminal()) {
    write_standard_output_line("no console");
    return 2;
  }
  const DWORD before = input_mode();
  {
    auto raw_mode = RawMode::enter();
    if (!raw_mode) {
      write_standard_output_line("no raw mode: " + raw_mode.error().message());
      return 3;
    }
    write_standard_output_line("ready");
    std::string keys;
    while (keys.find('\r') == std::string::npos) {
      auto bytes = read_input(std::nullopt);
      if (!bytes) return 4;
      keys += *bytes;
    }
    write_standard_output_line("keys " + hex(keys));
  }
  write_standard_output_line(input_mode() == before ? "mode restored" : "mode not restored");
  return 0;
}

int hold_temporary_file(const wchar_t* folder) {
  auto file = TemporaryFile::create_in(folder);
  if (!file || !file->write_all("partial")) return 5;
  write_standard_output_line("holding");
  ::Sleep(INFINITE);
  return 0;
}

int write_text() {
  const UINT before = ::GetConsoleOutputCP();
  write_standard_output_line("Gr\u00fc\u00dfe \u20ac");
  const UINT writing = ::GetConsoleOutputCP();
  restore_terminal_now();
  const UINT after = ::GetConsoleOutputCP();
  write_standard_output_line("code pages " + std::to_string(before) + " " + std::to_string(writing) + " " +
                             std::to_string(after));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"keys") return read_keys();
  if (mode == L"interrupt" && argc > 2) return hold_temporary_file(argv[2]);
  if (mode == L"output") return write_text();
  write_standard_output_line("usage: console_probe keys | interrupt FOLDER | output");
  return 64;
}
