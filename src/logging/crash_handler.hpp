#pragma once

namespace tavrell_downloader::logging {

// Something that must happen before anything else when the program crashes, such as
// putting the terminal back into its normal mode. It runs on the failing thread, possibly
// inside a signal handler, so it may only make async-signal-safe calls.
using CrashCleanup = void (*)() noexcept;

// Registers a cleanup; cleanups run in reverse order of registration. Room is fixed (8), so
// that a crash never needs memory to find them.
void add_crash_cleanup(CrashCleanup cleanup);

}  // namespace tavrell_downloader::logging
