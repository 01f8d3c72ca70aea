#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tavrell_downloader::testing {

struct ChildOutcome {
  // Set when the child exited normally.
  std::optional<int> exit_code;
  // Set when a signal ended the child.
  std::optional<int> signal;
  // Everything the child wrote to its error stream.
  std::string standard_error;
};

// Runs `body` in a forked child process and waits for it to end; the child exits with
// status 0 when `body` returns and 126 when it throws. For what must not happen twice in
// one process (process-wide installations) and for what ends a process (crashes). Checks
// belong in the parent: a failed expectation inside the child is not seen by the test.
ChildOutcome run_in_child(const std::function<void()>& body);

}  // namespace tavrell_downloader::testing
