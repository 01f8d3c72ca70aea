#include "platform/fatal_signals.hpp"

#include <csignal>
#include <cstddef>
#include <ucontext.h>
#include <unistd.h>

namespace tavrell_downloader::platform {
namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Large enough for the stack walk and symbol lookup of a crash report.
constexpr std::size_t alternate_stack_size = 1024 * 1024;
alignas(16) char alternate_stack[alternate_stack_size];

FatalSignalHandler installed_handler = nullptr;
void (*watchdog_timeout)() noexcept = nullptr;

void* instruction_address(void* context) {
  const auto* user_context = static_cast<const ucontext_t*>(context);
#if defined(__linux__) && defined(__x86_64__)
  return reinterpret_cast<void*>(user_context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__linux__) && defined(__aarch64__)
  return reinterpret_cast<void*>(user_context->uc_mcontext.pc);
#else
  (void)user_context;
  return nullptr;
#endif
}

void dispatch_fatal_signal(int signal, siginfo_t*, void* context) {
  installed_handler(signal, context == nullptr ? nullptr : instruction_address(context));
  end_with_signal(signal);
}

void dispatch_watchdog(int) { watchdog_timeout(); }

}  // namespace

void install_fatal_signal_handler(FatalSignalHandler handler) {
  installed_handler = handler;

  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = alternate_stack_size;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_sigaction = dispatch_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : fatal_signals) ::sigaction(signal, &action, nullptr);
}

void end_with_signal(int signal) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);

  sigset_t unblocked;
  sigemptyset(&unblocked);
  sigaddset(&unblocked, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
  ::raise(signal);
  // The default action of every signal used here ends the process; should it not, still
  // end with a failure status.
  ::_exit(128 + signal);
}

int abort_signal() noexcept { return SIGABRT; }

void start_crash_watchdog(unsigned seconds, void (*on_timeout)() noexcept) noexcept {
  watchdog_timeout = on_timeout;
  struct sigaction action {};
  action.sa_handler = dispatch_watchdog;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(seconds);
}

}  // namespace tavrell_downloader::platform
