#pragma once

#include <source_location>
#include <string_view>

namespace tavrell_downloader::logging {

// Ends the program because one of its own invariants is broken: records the caller's
// source position and a stack trace in the log, tells the user on the error stream, and
// terminates abnormally. `what` names the invariant for the reader of the call; like every
// failure message it stays out of the log and off the terminal.
[[noreturn]] void panic(std::string_view what,
                        std::source_location where = std::source_location::current());

}  // namespace tavrell_downloader::logging
