#include "support/spawned_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavrell_test {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<char*> pointers_to(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (const auto& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

int remaining_ms(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

std::vector<std::string> current_environment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

void set_variable(std::vector<std::string>& environment, std::string_view name,
                  std::optional<std::string_view> value) {
  const std::string prefix = std::string(name) + "=";
  std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(prefix); });
  if (value) environment.push_back(prefix + std::string(*value));
}

SpawnedProcess::SpawnedProcess(const std::vector<std::string>& argv,
                               const std::vector<std::string>& environment,
                               std::string_view input) {
  int input_pipe[2];
  int output_pipe[2];
  if (pipe2(input_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input_pipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output_pipe[1], STDOUT_FILENO);
  const auto args = pointers_to(argv);
  const auto env = pointers_to(environment);
  const int spawned = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(input_pipe[0]);
  close(output_pipe[1]);
  output_fd_ = output_pipe[0];
  if (spawned != 0) {
    close(input_pipe[1]);
    throw std::runtime_error("cannot start " + argv.front());
  }
  // Inputs here are a few bytes, well within a pipe's buffer, and every program given one
  // reads it.
  const auto written = input.empty() ? 0 : write(input_pipe[1], input.data(), input.size());
  close(input_pipe[1]);
  if (written != static_cast<ssize_t>(input.size())) {
    kill_and_reap();
    throw std::runtime_error("cannot write to " + argv.front());
  }
}

SpawnedProcess::~SpawnedProcess() {
  kill_and_reap();
  close(output_fd_);
}

bool SpawnedProcess::read_some(std::chrono::milliseconds timeout) {
  pollfd poll_fd{output_fd_, POLLIN, 0};
  if (poll(&poll_fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char chunk[4096];
  const auto got = read(output_fd_, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffered_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::optional<std::string> SpawnedProcess::read_line(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (const auto newline = buffered_.find('\n'); newline != std::string::npos) {
      std::string line = buffered_.substr(0, newline);
      buffered_.erase(0, newline + 1);
      return line;
    }
    if (!read_some(std::chrono::milliseconds(remaining_ms(end)))) return std::nullopt;
  }
}

ProcessOutcome SpawnedProcess::finish(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (read_some(std::chrono::milliseconds(remaining_ms(end)))) {
  }
  ProcessOutcome outcome;
  while (!reaped_ && Clock::now() < end) {
    if (waitpid(pid_, &wait_status_, WNOHANG) == pid_) {
      reaped_ = true;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  outcome.finished = reaped_;
  kill_and_reap();
  if (outcome.finished && WIFEXITED(wait_status_)) outcome.exit_status = WEXITSTATUS(wait_status_);
  outcome.output = std::move(buffered_);
  return outcome;
}

void SpawnedProcess::kill_and_reap() {
  if (reaped_ || pid_ <= 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, &wait_status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

ProcessOutcome run_process(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, std::string_view input,
                           std::chrono::milliseconds deadline) {
  SpawnedProcess process(argv, environment, input);
  return process.finish(deadline);
}

}  // namespace tavrell_test
