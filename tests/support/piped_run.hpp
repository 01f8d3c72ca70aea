#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrell_downloader::test_support {

// What the child finds on its standard input.
enum class PipedInput {
  Closed,    // no descriptor 0 at all
  Ended,     // a pipe whose writer is gone: a read returns the end at once
  Held,      // a pipe the test keeps open and never writes to: a read would wait for ever
};

struct PipedOutcome {
  bool finished = false;      // false: still running at the deadline, then killed
  std::optional<int> code;    // when it exited
  std::optional<int> signal;  // when a signal ended it
  std::string output;         // its standard output
  std::string error;          // its standard error
};

// Runs `program` with `arguments` and plain pipes for its standard streams, as a scheduler
// or a script would, with `environment` applied over this process's own (nothing: the
// variable removed). Collects both outputs separately until the child ends or `deadline`.
PipedOutcome run_piped(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
                       PipedInput input, std::chrono::milliseconds deadline = std::chrono::seconds(60));

}  // namespace tavrell_downloader::test_support
