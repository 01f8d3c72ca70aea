#include "support/pty_driver.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "support/spawned_process.hpp"

extern char** environ;

namespace tavrell_downloader::test_support {
namespace {

using Clock = std::chrono::steady_clock;

std::string_view key_bytes(NamedKey key) {
  switch (key) {
    case NamedKey::Up:
      return "\x1b[A";
    case NamedKey::Down:
      return "\x1b[B";
    case NamedKey::Right:
      return "\x1b[C";
    case NamedKey::Left:
      return "\x1b[D";
    case NamedKey::Enter:
      return "\r";
    case NamedKey::Escape:
      return "\x1b";
    case NamedKey::CtrlC:
      return "\x03";
    case NamedKey::CtrlR:
      return "\x12";
    case NamedKey::Backspace:
      return "\x7f";
  }
  return {};
}

// What the child gets, made before the fork: until it calls exec, the child of a threaded
// test process may only make async-signal-safe calls. Setting a variable or filling a vector
// allocates, and under AddressSanitizer that hangs the child for good whenever another thread
// (a D-Bus worker, the test portal) held the allocator's lock at the moment of the fork.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const PtyOptions& options) : entries_(tavrell_test::current_environment()) {
    tavrell_test::set_variable(entries_, "TERM", "xterm");
    tavrell_test::set_variable(entries_, "NO_COLOR", std::nullopt);
    tavrell_test::set_variable(entries_, "LC_ALL", std::nullopt);
    tavrell_test::set_variable(entries_, "LC_CTYPE", std::nullopt);
    tavrell_test::set_variable(entries_, "LANG", "C.UTF-8");
    for (const auto& [name, value] : options.environment) tavrell_test::set_variable(entries_, name, value);
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }

  // Makes it this (forked) process's environment, without allocating.
  void install() { environ = pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// In the forked child: only async-signal-safe calls (see ChildEnvironment).
void prepare_child(const PtyOptions& options, ChildEnvironment& environment, int release_fd) {
  environment.install();
  if (options.input_from_pipe) {
    int input[2];
    if (::pipe(input) != 0) ::_exit(126);
    ::close(input[1]);
    ::dup2(input[0], STDIN_FILENO);
    ::close(input[0]);
  }
  if (options.file_size_limit) {
    // An ignored signal stays ignored across exec.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = *options.file_size_limit;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  }
  if (options.user) {
    // The group first: once the user is no longer root, it may not change its groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(options.user->gid) != 0 || ::setuid(options.user->uid) != 0) {
      ::_exit(126);
    }
  }
  // Waits until the parent has recorded the terminal's initial state.
  char go = 0;
  while (::read(release_fd, &go, 1) < 0 && errno == EINTR) {
  }
  ::close(release_fd);
}

// Forks onto a new terminal; in the child runs `child` (which never returns), in the parent
// returns the process.
template <typename Child>
std::pair<pid_t, int> fork_on_terminal(const PtyOptions& options, termios& initial_state,
                                       Child child) {
  ChildEnvironment environment(options);
  int release[2];
  if (::pipe2(release, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  winsize size{.ws_row = options.rows, .ws_col = options.columns, .ws_xpixel = 0, .ws_ypixel = 0};
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) {
    ::close(release[1]);
    prepare_child(options, environment, release[0]);
    child();
  }
  ::close(release[0]);
  ::tcgetattr(master, &initial_state);
  ::close(release[1]);
  return {pid, master};
}

}  // namespace

PtyProcess PtyProcess::run_function(std::function<int()> body, PtyOptions options) {
  termios initial{};
  const auto [pid, master] = fork_on_terminal(options, initial, [&body] {
    const int status = body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
  });
  PtyProcess process(pid, master, options);
  process.initial_state_ = initial;
  return process;
}

PtyProcess PtyProcess::run_program(std::string path, std::vector<std::string> arguments,
                                   PtyOptions options) {
  termios initial{};
  std::vector<char*> argv{path.data()};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const auto [pid, master] = fork_on_terminal(options, initial, [&] {
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  });
  PtyProcess process(pid, master, options);
  process.initial_state_ = initial;
  return process;
}

PtyProcess::PtyProcess(pid_t pid, int master, const PtyOptions& options)
    : pid_(pid), master_(master), screen_(options.columns, options.rows) {}

PtyProcess::PtyProcess(PtyProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      master_(std::exchange(other.master_, -1)),
      initial_state_(other.initial_state_),
      exit_status_(other.exit_status_),
      output_(std::move(other.output_)),
      screen_(std::move(other.screen_)) {}

PtyProcess::~PtyProcess() {
  if (pid_ > 0 && !exit_status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

void PtyProcess::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw std::runtime_error("writing to the terminal failed");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtyProcess::send(NamedKey key) { send(key_bytes(key)); }

PtyProcess::ReadResult PtyProcess::read_once(std::chrono::milliseconds timeout) {
  pollfd request{.fd = master_, .events = POLLIN, .revents = 0};
  const int ready = ::poll(&request, 1, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? ReadResult::Timeout : ReadResult::Closed;
  if (ready == 0) return ReadResult::Timeout;
  char buffer[4096];
  const ssize_t count = ::read(master_, buffer, sizeof buffer);
  if (count <= 0) return ReadResult::Closed;  // EIO: every slave side is closed
  output_.append(buffer, static_cast<std::size_t>(count));
  screen_.feed(std::string_view(buffer, static_cast<std::size_t>(count)));
  return ReadResult::Data;
}

bool PtyProcess::wait_until(const std::function<bool()>& condition,
                            std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!condition()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    if (read_once(std::min(left, std::chrono::milliseconds(100))) == ReadResult::Closed) {
      return condition();
    }
  }
  return true;
}

bool PtyProcess::wait_for_text(std::string_view text, std::chrono::milliseconds deadline) {
  return wait_until([this, text] { return screen_.count(text) > 0; }, deadline);
}

ExitStatus PtyProcess::wait_for_exit(std::chrono::milliseconds deadline) {
  if (exit_status_) return *exit_status_;
  const auto end = Clock::now() + deadline;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (Clock::now() >= end) return ExitStatus{};
    if (read_once(std::chrono::milliseconds(50)) == ReadResult::Closed) {
      ::waitpid(pid_, &status, 0);
      break;
    }
  }
  while (read_once(std::chrono::milliseconds(0)) == ReadResult::Data) {
  }
  ExitStatus result;
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  exit_status_ = result;
  return result;
}

void PtyProcess::set_window_size(unsigned short columns, unsigned short rows) {
  winsize size{.ws_row = rows, .ws_col = columns, .ws_xpixel = 0, .ws_ypixel = 0};
  ::ioctl(master_, TIOCSWINSZ, &size);
  screen_.set_columns(columns);
  screen_.set_height(rows);
}

std::optional<std::size_t> PtyProcess::peak_resident_kib() const {
  std::ifstream status(fmt::format("/proc/{}/status", pid_));
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
  }
  return std::nullopt;
}

termios PtyProcess::terminal_state() const {
  termios state{};
  ::tcgetattr(master_, &state);
  return state;
}

std::string describe_terminal_state(const termios& state) {
  std::string out = fmt::format("iflag={:x} oflag={:x} cflag={:x} lflag={:x} cc=", state.c_iflag,
                                state.c_oflag, state.c_cflag, state.c_lflag);
  for (const cc_t c : state.c_cc) out += fmt::format("{:x}:", c);
  return out;
}

}  // namespace tavrell_downloader::test_support
