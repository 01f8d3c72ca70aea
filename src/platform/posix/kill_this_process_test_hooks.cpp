#include "platform/kill_this_process.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace tavrell_downloader::platform {

void kill_this_process() noexcept {
  // SIGKILL can be neither caught nor blocked, so nothing of the program runs after it.
  ::kill(::getpid(), SIGKILL);
  std::abort();  // unreachable: the signal is delivered before kill() returns to us
}

}  // namespace tavrell_downloader::platform
