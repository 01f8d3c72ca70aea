#include "ui/terminal/prompt_session.hpp"

#include <cstdio>

#include "ui/terminal/capabilities.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

std::expected<void, PromptError> write(const std::string& bytes) {
  if (auto written = platform::write_to_terminal(bytes); !written) {
    return std::unexpected(PromptError::failed(written.error()));
  }
  return {};
}

}  // namespace

std::expected<PromptSession, PromptError> PromptSession::open() {
  if (!platform::input_is_terminal()) {
    return std::unexpected(PromptError::failed(std::make_error_code(std::errc::not_a_stream)));
  }
  // Whatever the program wrote to standard output belongs above the prompt.
  std::fflush(stdout);
  auto guard = std::make_unique<platform::InterruptionGuard>();
  auto raw_mode = platform::RawMode::enter();
  if (!raw_mode) return std::unexpected(PromptError::failed(raw_mode.error()));
  return PromptSession(std::move(guard), std::move(*raw_mode));
}

PromptSession::PromptSession(std::unique_ptr<platform::InterruptionGuard> guard,
                             platform::RawMode raw_mode)
    : interruption_guard_(std::move(guard)),
      raw_mode_(std::move(raw_mode)),
      renderer_(error_output_capabilities()) {}

std::expected<Key, PromptError> PromptSession::read_key() {
  auto key = keys_.read();
  if (!key) return std::unexpected(PromptError::failed(key.error()));
  return *key;
}

std::expected<void, PromptError> PromptSession::draw(const Frame& frame) {
  return write(renderer_.draw(frame, current_size()));
}

std::expected<void, PromptError> PromptSession::finish(const Frame& record) {
  return write(renderer_.finish(record, current_size()));
}

}  // namespace tavrell_downloader::ui::terminal
