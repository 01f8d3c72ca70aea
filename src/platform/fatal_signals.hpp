#pragma once

namespace tavrell_downloader::platform {

// Called on the failing thread with the signal number and the address of the instruction
// that failed (null when the platform cannot tell). It must not return normally: the
// caller ends the process with `end_with_signal`.
using FatalSignalHandler = void (*)(int signal, void* fault_address);

// Routes the signals of a crash (invalid memory access, bus error, illegal instruction,
// arithmetic fault, abort) to `handler`, on a stack of its own so that a stack overflow of
// the calling thread can still be reported. Other threads use their own stacks.
void install_fatal_signal_handler(FatalSignalHandler handler);

// Ends the process as `signal` does by default, so that the exit status and any core dump
// tell the truth about the crash.
[[noreturn]] void end_with_signal(int signal) noexcept;

// The signal that `std::abort` raises.
int abort_signal() noexcept;

// Ends the process by `on_timeout` after `seconds`, in case reporting a crash hangs (for
// example when the crash happened inside the memory allocator with its lock held).
// `on_timeout` runs in a signal handler and must not return.
void start_crash_watchdog(unsigned seconds, void (*on_timeout)() noexcept) noexcept;

}  // namespace tavrell_downloader::platform
