#include "platform/posix/deferred_interruptions.hpp"

#include <pthread.h>

namespace tavrell_downloader::platform::posix {

sigset_t interrupting_signal_set() noexcept {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

DeferredInterruptions::DeferredInterruptions() noexcept {
  const sigset_t held = interrupting_signal_set();
  ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

DeferredInterruptions::~DeferredInterruptions() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace tavrell_downloader::platform::posix
