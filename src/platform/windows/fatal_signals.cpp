#include "platform/fatal_signals.hpp"

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

// A crash on Windows is an exception nobody handled (an access violation, an illegal
// instruction, a stack overflow), abort(), or the C runtime's report of an invalid argument.
// All of them reach the handler with a code: the exception code, or SIGABRT for the other two.
namespace tavrell_downloader::platform {
namespace {

// Room left on an overflowed stack for the handler's own work.
constexpr ULONG stack_reserved_for_crash = 64 * 1024;

FatalSignalHandler installed_handler = nullptr;
void (*watchdog_timeout)() noexcept = nullptr;

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  const auto code = static_cast<int>(record.ExceptionCode);
  installed_handler(code, record.ExceptionAddress);
  end_with_signal(code);
}

extern "C" void on_abort_signal(int signal) {
  installed_handler(signal, nullptr);
  end_with_signal(signal);
}

void on_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, uintptr_t) {
  installed_handler(SIGABRT, nullptr);
  end_with_signal(SIGABRT);
}

DWORD WINAPI run_watchdog(void* seconds) {
  ::Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(seconds)) * 1000);
  watchdog_timeout();
  return 0;
}

}  // namespace

void install_fatal_signal_handler(FatalSignalHandler handler) {
  installed_handler = handler;
  ULONG reserved = stack_reserved_for_crash;
  ::SetThreadStackGuarantee(&reserved);
  // No "Program has stopped working" dialog and no Windows Error Reporting upload: we write
  // our own report and end the process ourselves. abort() raises SIGABRT before it would
  // print or report anything, and our handler never returns.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  ::SetUnhandledExceptionFilter(on_unhandled_exception);
  std::signal(SIGABRT, on_abort_signal);
  _set_invalid_parameter_handler(on_invalid_parameter);
}

void end_with_signal(int signal) noexcept {
  // The exit status Windows itself gives such a process: the exception code, or 3 for
  // abort() as the C runtime has it.
  const UINT status = signal == SIGABRT ? 3U : static_cast<UINT>(signal);
  ::TerminateProcess(::GetCurrentProcess(), status);
  std::_Exit(static_cast<int>(status));
}

int abort_signal() noexcept { return SIGABRT; }

void start_crash_watchdog(unsigned seconds, void (*on_timeout)() noexcept) noexcept {
  watchdog_timeout = on_timeout;
  const HANDLE thread = ::CreateThread(nullptr, 0, run_watchdog,
                                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(seconds)), 0, nullptr);
  if (thread != nullptr) ::CloseHandle(thread);
}

}  // namespace tavrell_downloader::platform
