#include "platform/kill_this_process.hpp"

#include <windows.h>

#include <cstdlib>

namespace tavrell_downloader::platform {

void kill_this_process() noexcept {
  // TerminateProcess runs no handler, flushes nothing and runs no destructor.
  ::TerminateProcess(::GetCurrentProcess(), 137);
  std::abort();  // unreachable: the process ends before the call returns
}

}  // namespace tavrell_downloader::platform
