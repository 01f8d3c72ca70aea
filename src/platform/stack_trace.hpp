#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::platform {

struct SourcePosition {
  std::string file;
  unsigned line = 0;
  unsigned column = 0;
};

struct CapturedStack {
  // The innermost frame of the program's own code, outside the crash machinery, with a known
  // source position; none where the program carries no debug information it can read at
  // run time (Windows).
  std::optional<SourcePosition> failure_site;
  // One frame per line, most recent call last.
  std::string text;
};

// Captures the calling thread's stack. With `fault_address` (the failing instruction of a
// fatal signal) the trace starts there; otherwise the leading frames that belong to the
// capture itself or to `handler_file` (the crash handler's source) are left out.
CapturedStack capture_stack_trace(void* fault_address, std::string_view handler_file);

}  // namespace tavrell_downloader::platform
