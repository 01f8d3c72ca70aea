#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace tavrell_downloader::state {

// Why the history file could not be read as JSON of the expected shape, or not be written.
struct JsonError {
  std::string description;

  friend bool operator==(const JsonError&, const JsonError&) = default;
};

// The failure of loading or saving the download history. The message is fixed per kind; the
// OS or JSON cause is kept beside it for the log, never shown inside it.
class StateError {
 public:
  enum class Kind { Inspect, Read, Malformed, CreateDirectory, CreateTemporaryFile, Serialize, Write, Publish };
  using Cause = std::variant<std::error_code, JsonError>;

  StateError(Kind kind, Cause cause) : kind_(kind), cause_(std::move(cause)) {}

  Kind kind() const { return kind_; }
  std::string_view message() const;
  static constexpr std::string_view kind_name() { return "state"; }
  const Cause& cause() const { return cause_; }

 private:
  Kind kind_;
  Cause cause_;
};

}  // namespace tavrell_downloader::state
