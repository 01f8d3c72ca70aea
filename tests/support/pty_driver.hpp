#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include "support/virtual_screen.hpp"

namespace tavrell_downloader::test_support {

enum class NamedKey { Up, Down, Left, Right, Enter, Escape, CtrlC, CtrlR, Backspace };

// A user and group to run a child as, without supplementary groups.
struct ChildUser {
  uid_t uid;
  gid_t gid;
};

struct PtyOptions {
  unsigned short columns = 80;
  unsigned short rows = 24;
  // Variables set in the child (nothing: removed). TERM is "xterm", LANG is "C.UTF-8", and
  // NO_COLOR, LC_ALL and LC_CTYPE are unset unless given here.
  std::vector<std::pair<std::string, std::optional<std::string>>> environment;
  // The child's standard input is an empty pipe instead of the terminal.
  bool input_from_pipe = false;
  // A limit on the size of the files the child writes (RLIMIT_FSIZE), with SIGXFSZ ignored,
  // so that a write past it fails with EFBIG instead of ending the child. File permissions
  // would not do: the tests may run as root.
  std::optional<rlim_t> file_size_limit;
  // Runs the child as this user: file permissions do not stop root, who runs the tests, but
  // they stop an ordinary user, who is the one that meets a read-only folder. Needs root.
  std::optional<ChildUser> user;
};

struct ExitStatus {
  std::optional<int> code;    // when the child exited
  std::optional<int> signal;  // when a signal ended it
};

// A child process on a fresh pseudo-terminal, driven like a user at a keyboard: keys are
// written to the terminal, and everything the child writes to it is collected and applied
// to a VirtualScreen. Waits poll with a deadline; nothing sleeps for a fixed time.
class PtyProcess {
 public:
  // Runs `body` in a forked child whose standard streams are the terminal; its return value
  // is the exit status. The body allocates after the fork, so the calling test must have no
  // other threads running (under AddressSanitizer the child could hang); a test that runs
  // the test portal or the Secret Service starts a program instead.
  static PtyProcess run_function(std::function<int()> body, PtyOptions options = {});
  // Runs the executable at `path` with `arguments` (not including argv[0]).
  static PtyProcess run_program(std::string path, std::vector<std::string> arguments,
                                PtyOptions options = {});

  PtyProcess(PtyProcess&& other) noexcept;
  PtyProcess& operator=(PtyProcess&&) = delete;
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;
  ~PtyProcess();

  void send(std::string_view bytes);
  void send(NamedKey key);

  // Reads output until `condition` holds or the deadline passes.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds deadline = std::chrono::seconds(20));
  bool wait_for_text(std::string_view text,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20));

  // Reads the rest of the output and waits for the child to end.
  ExitStatus wait_for_exit(std::chrono::milliseconds deadline = std::chrono::seconds(20));

  void set_window_size(unsigned short columns, unsigned short rows);

  // The terminal's settings as the child saw them at its start, and as they are now.
  const termios& initial_terminal_state() const { return initial_state_; }
  termios terminal_state() const;

  // The child's peak resident memory so far (VmHWM), in KiB; none once it has ended. Read
  // while the child runs, it is the peak of the program it became, not of the copy of the
  // test it was forked from.
  std::optional<std::size_t> peak_resident_kib() const;

  const std::string& output() const { return output_; }
  const VirtualScreen& screen() const { return screen_; }
  pid_t pid() const { return pid_; }

 private:
  PtyProcess(pid_t pid, int master, const PtyOptions& options);
  enum class ReadResult { Data, Timeout, Closed };
  ReadResult read_once(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int master_ = -1;
  termios initial_state_{};
  std::optional<ExitStatus> exit_status_;
  std::string output_;
  VirtualScreen screen_;
};

// The termios fields `stty -g` shows, in a form whose difference reads in a failed
// assertion.
std::string describe_terminal_state(const termios& state);

}  // namespace tavrell_downloader::test_support
