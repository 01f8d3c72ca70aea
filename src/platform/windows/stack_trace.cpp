#include "platform/stack_trace.hpp"

#include <array>
#include <algorithm>
#include <cstdio>

#include "platform/windows/stack_frames.hpp"

// A report from a user's computer names each frame by module and offset, which the map file
// of the same build resolves; there is no source position to place the failure at.
namespace tavrell_downloader::platform {
namespace {

constexpr std::size_t max_frames = 62;

void append_frame(std::string& text, std::size_t number, const char* module, std::uintptr_t offset) {
  std::array<char, 128> line{};
  const int length = std::snprintf(line.data(), line.size(), "#%-2zu %s+0x%llx", number, module,
                                   static_cast<unsigned long long>(offset));
  if (!text.empty()) text += '\n';
  text.append(line.data(), static_cast<std::size_t>(std::min<int>(length, line.size() - 1)));
}

}  // namespace

CapturedStack capture_stack_trace(void* fault_address, std::string_view) {
  std::array<windows::StackFrame, max_frames> frames;
  // Leaves out this function; the rest of the crash machinery is a few frames at the
  // innermost end, which a reader skips as easily as the exception dispatch below it.
  const std::size_t count = windows::capture_stack_frames(frames, 0);
  // Most recent call last, as the report's other form has it; the failing instruction
  // itself, where known, is the last line.
  CapturedStack captured;
  std::size_t number = count;
  for (std::size_t i = count; i > 0; --i) {
    const windows::StackFrame& frame = frames[i - 1];
    append_frame(captured.text, number--, frame.module, frame.offset);
  }
  if (fault_address != nullptr) {
    windows::StackFrame fault;
    fault.address = fault_address;
    windows::place_in_module(fault);
    append_frame(captured.text, 0, fault.module, fault.offset);
  }
  return captured;
}

}  // namespace tavrell_downloader::platform
