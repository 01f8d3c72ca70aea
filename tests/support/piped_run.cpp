#include "support/piped_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include "support/spawned_process.hpp"

namespace tavrell_downloader::test_support {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  Pipe() {
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() {
    close_reader();
    close_writer();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int reader() const { return fds[0]; }
  int writer() const { return fds[1]; }
  void close_reader() { close_end(0); }
  void close_writer() { close_end(1); }

 private:
  void close_end(int end) {
    if (fds[end] >= 0) ::close(fds[end]);
    fds[end] = -1;
  }
  std::array<int, 2> fds{-1, -1};
};

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads whatever both pipes hold until both are at their end or the time is up.
bool drain(Pipe& out, Pipe& err, PipedOutcome& outcome, Clock::time_point end) {
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    std::array<pollfd, 2> fds{pollfd{out_open ? out.reader() : -1, POLLIN, 0},
                              pollfd{err_open ? err.reader() : -1, POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), static_cast<int>(left)) < 0 && errno != EINTR) return false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> chunk{};
      const auto got = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (got <= 0) {
        (i == 0 ? out_open : err_open) = false;
        continue;
      }
      (i == 0 ? outcome.output : outcome.error).append(chunk.data(), static_cast<std::size_t>(got));
    }
  }
  return true;
}

}  // namespace

PipedOutcome run_piped(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                       PipedInput input, std::chrono::milliseconds deadline) {
  auto variables = tavrell_test::current_environment();
  for (const auto& [name, value] : environment) tavrell_test::set_variable(variables, name, value);
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto argv_pointers = pointers_to(argv);
  auto env_pointers = pointers_to(variables);

  Pipe in;
  Pipe out;
  Pipe err;
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (input == PipedInput::Closed) {
      ::close(STDIN_FILENO);
    } else {
      ::dup2(in.reader(), STDIN_FILENO);
    }
    ::dup2(out.writer(), STDOUT_FILENO);
    ::dup2(err.writer(), STDERR_FILENO);
    ::execve(program.c_str(), argv_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  in.close_reader();
  if (input != PipedInput::Held) in.close_writer();
  out.close_writer();
  err.close_writer();

  PipedOutcome outcome;
  const auto end = Clock::now() + deadline;
  outcome.finished = drain(out, err, outcome, end);
  if (!outcome.finished) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

}  // namespace tavrell_downloader::test_support
