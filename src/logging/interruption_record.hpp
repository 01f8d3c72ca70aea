#pragma once

namespace tavrell_downloader::logging {

// Writes the record "run interrupted" naming `signal` (as in signal=SIGINT). Made for the
// interruption handler: it needs no memory and only tries the log writer's lock, so a
// signal that lands in the middle of a log write (or of an allocation) costs at most the
// record, never the exit. The record goes to the day file already open.
void record_interruption(int signal) noexcept;

}  // namespace tavrell_downloader::logging
