#pragma once

#include <signal.h>

namespace tavrell_downloader::platform::posix {

// SIGINT, SIGTERM and SIGHUP: the signals that end a run and that the interruption handler
// puts right first.
sigset_t interrupting_signal_set() noexcept;

// Holds those signals back on the calling thread while it lives; one that arrives meanwhile
// is handled when the object goes away. For steps that must not be split by an interruption,
// such as creating a file and registering it for deletion.
class DeferredInterruptions {
 public:
  DeferredInterruptions() noexcept;
  DeferredInterruptions(const DeferredInterruptions&) = delete;
  DeferredInterruptions& operator=(const DeferredInterruptions&) = delete;
  ~DeferredInterruptions();

 private:
  sigset_t previous_;
};

}  // namespace tavrell_downloader::platform::posix
