#pragma once

namespace tavrell_downloader::logging {

// Writes the record "run interrupted" naming `signal` (as in signal=SIGINT). Made for the
// interruption handler: it formats without memory of its own and only tries the log
// writer's lock, like the crash report, so a signal that lands in the middle of a log write
// costs the record, never the exit.
void record_interruption(int signal) noexcept;

}  // namespace tavrell_downloader::logging
