#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrell_test {

// The environment of this process as NAME=value entries, to adjust for a child.
std::vector<std::string> current_environment();

// Sets (or, with std::nullopt, removes) one variable in an environment list.
void set_variable(std::vector<std::string>& environment, std::string_view name,
                  std::optional<std::string_view> value);

struct ProcessOutcome {
  bool finished = false;  // false: it was still running at the deadline and was killed
  int exit_status = -1;   // the exit status, or -1 when a signal ended it
  std::string output;     // what it wrote to its standard output
};

// A child process started without a shell, its standard input fed from `input` and its
// standard output read through a pipe. Destruction kills and reaps it if it still runs, so
// that a failing test leaves no process behind.
class SpawnedProcess {
 public:
  SpawnedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 std::string_view input = {});
  ~SpawnedProcess();
  SpawnedProcess(const SpawnedProcess&) = delete;
  SpawnedProcess& operator=(const SpawnedProcess&) = delete;

  pid_t pid() const { return pid_; }

  // One line of its output without the line break; std::nullopt at the end of the output or
  // when no whole line came before the deadline.
  std::optional<std::string> read_line(std::chrono::milliseconds deadline);

  // Collects the rest of the output and waits for the end, killing it at the deadline.
  ProcessOutcome finish(std::chrono::milliseconds deadline);

 private:
  // Reads what is available within `timeout`; false at the end of the output or timeout.
  bool read_some(std::chrono::milliseconds timeout);
  void kill_and_reap();

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string buffered_;
  bool reaped_ = false;
  int wait_status_ = 0;
};

// Runs a program to its end (see SpawnedProcess).
ProcessOutcome run_process(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, std::string_view input,
                           std::chrono::milliseconds deadline);

}  // namespace tavrell_test
