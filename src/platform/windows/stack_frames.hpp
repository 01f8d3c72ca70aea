#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The return addresses on the calling thread's stack, each placed in the module (the .exe or
// a DLL) it belongs to. A crash report from a user's computer carries "module+offset" per
// frame, which our own build's map file resolves to functions; MinGW's debug information is
// DWARF, which DbgHelp on the user's computer cannot read anyway.
namespace tavrell_downloader::platform::windows {

struct StackFrame {
  void* address = nullptr;
  char module[64] = {};     // the module's file name, "?" when no module holds the address
  std::uintptr_t offset = 0;  // from the module's base, or the address itself without one
};

// Fills in the module that holds `frame.address` and the offset into it.
void place_in_module(StackFrame& frame) noexcept;

// Fills `frames` from the caller's caller outwards, skipping `skip` more frames, and returns
// how many it filled. Allocates nothing, so a crash handler can use it.
std::size_t capture_stack_frames(std::span<StackFrame> frames, std::size_t skip) noexcept;

}  // namespace tavrell_downloader::platform::windows
