#include "support/child_process.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "support/file_text.hpp"
#include "support/temp_dir.hpp"

namespace tavrell_downloader::testing {

ChildOutcome run_in_child(const std::function<void()>& body) {
  const TempDir folder;
  const auto stderr_path = folder.path() / "stderr";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int file = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || ::dup2(file, STDERR_FILENO) < 0) ::_exit(125);
    ::close(file);
    try {
      body();
    } catch (...) {
      // Never back into the test framework: the child would go on to run other tests.
      ::_exit(126);
    }
    std::fflush(nullptr);
    ::_exit(0);
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  ChildOutcome outcome;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.standard_error = read_file_text(stderr_path);
  return outcome;
}

}  // namespace tavrell_downloader::testing
