#include "platform/windows/stack_frames.hpp"

#include <windows.h>

#include <algorithm>

namespace tavrell_downloader::platform::windows {
namespace {

// The module's file name without its folder, in ASCII (module names of ours and of Windows
// are); any other character becomes '?'.
void name_module(HMODULE module, StackFrame& frame) {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(module, path, MAX_PATH);
  std::size_t start = 0;
  for (DWORD i = 0; i < length; ++i) {
    if (path[i] == L'\\' || path[i] == L'/') start = i + 1;
  }
  std::size_t out = 0;
  for (std::size_t i = start; i < length && out + 1 < sizeof frame.module; ++i) {
    frame.module[out++] = path[i] < 0x80 ? static_cast<char>(path[i]) : '?';
  }
  frame.module[out] = '\0';
}

}  // namespace

void place_in_module(StackFrame& frame) noexcept {
  HMODULE module = nullptr;
  if (::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<LPCWSTR>(frame.address), &module)) {
    name_module(module, frame);
    frame.offset = reinterpret_cast<std::uintptr_t>(frame.address) - reinterpret_cast<std::uintptr_t>(module);
  } else {
    frame.module[0] = '?';
    frame.module[1] = '\0';
    frame.offset = reinterpret_cast<std::uintptr_t>(frame.address);
  }
}

std::size_t capture_stack_frames(std::span<StackFrame> frames, std::size_t skip) noexcept {
  void* addresses[62];  // CaptureStackBackTrace takes fewer than 63 frames on older Windows
  const std::size_t wanted = std::min(frames.size(), std::size(addresses));
  const WORD count = ::CaptureStackBackTrace(static_cast<DWORD>(skip + 1), static_cast<DWORD>(wanted), addresses,
                                             nullptr);
  for (WORD i = 0; i < count; ++i) {
    frames[i] = StackFrame{};
    frames[i].address = addresses[i];
    place_in_module(frames[i]);
  }
  return count;
}

}  // namespace tavrell_downloader::platform::windows
