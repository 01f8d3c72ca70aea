#pragma once

#include <expected>
#include <optional>
#include <string_view>
#include <system_error>

namespace tavrell_downloader::ui {

// Why a prompt ended without an answer, apart from Escape.
class PromptError {
 public:
  enum class Kind {
    Interrupted,  // the user pressed Ctrl+C
    Failed,       // the terminal could not be used: not a terminal, a read error, its end
  };

  static PromptError interrupted() { return PromptError(Kind::Interrupted, {}); }
  static PromptError failed(std::error_code cause) { return PromptError(Kind::Failed, cause); }

  Kind kind() const { return kind_; }
  // The operating system's error behind a failure; empty for an interruption.
  std::error_code cause() const { return cause_; }

  std::string_view message() const {
    return kind_ == Kind::Interrupted ? "The prompt was interrupted."
                                      : "Could not read from the terminal.";
  }
  std::string_view kind_name() const {
    return kind_ == Kind::Interrupted ? "interrupted" : "terminal_failed";
  }

 private:
  PromptError(Kind kind, std::error_code cause) : kind_(kind), cause_(cause) {}

  Kind kind_;
  std::error_code cause_;
};

// The answer of a prompt; nothing when the user cancelled the question with Escape; or why
// there is no answer at all.
template <typename T>
using PromptResult = std::expected<std::optional<T>, PromptError>;

}  // namespace tavrell_downloader::ui
