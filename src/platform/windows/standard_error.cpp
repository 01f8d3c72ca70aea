#include "platform/standard_error.hpp"
#include "platform/standard_output.hpp"

#include <windows.h>

#include <array>
#include <cstring>

#include "platform/windows/console_output.hpp"

namespace tavrell_downloader::platform {
namespace {

// One write for the text and its line feed where the line fits the buffer, so that another
// writer cannot split it; a longer line goes in two writes.
void write_line(DWORD stream, std::string_view text) noexcept {
  const HANDLE handle = ::GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  std::array<char, 4096> line;
  if (text.size() < line.size()) {
    std::memcpy(line.data(), text.data(), text.size());
    line[text.size()] = '\n';
    static_cast<void>(windows::write_output(handle, {line.data(), text.size() + 1}));
    return;
  }
  if (windows::write_output(handle, text)) static_cast<void>(windows::write_output(handle, "\n"));
}

}  // namespace

void write_standard_error_line(std::string_view text) noexcept { write_line(STD_ERROR_HANDLE, text); }

void write_standard_output_line(std::string_view text) noexcept { write_line(STD_OUTPUT_HANDLE, text); }

}  // namespace tavrell_downloader::platform
