#include "platform/kill_this_process.hpp"

#include <signal.h>
#include <unistd.h>

#include "logging/panic.hpp"

namespace tavrell_downloader::platform {

void kill_this_process() noexcept {
  // SIGKILL can be neither caught nor blocked, so nothing of the program runs after it.
  ::kill(::getpid(), SIGKILL);
  // The signal is delivered before kill() returns to us; if it ever is not, say so.
  tavrell_downloader::logging::panic("SIGKILL ends the process before kill() returns");
}

}  // namespace tavrell_downloader::platform
