#include "ui/terminal/prompt_session.hpp"

#include "ui/terminal/capabilities.hpp"

namespace tavrell_downloader::ui::terminal {
namespace {

// `epilogue`: what leaves the screen tidy should the program end before the next draw.
std::expected<void, PromptError> draw_with(const std::string& bytes, const std::string& epilogue = {}) {
  if (auto written = platform::draw_on_terminal(bytes, epilogue); !written) {
    return std::unexpected(PromptError::failed(written.error()));
  }
  return {};
}

}  // namespace

std::expected<PromptSession, PromptError> PromptSession::open() {
  if (!platform::input_is_terminal()) {
    return std::unexpected(PromptError::failed(std::make_error_code(std::errc::not_a_stream)));
  }
  let_standard_output_through();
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

PromptSession::~PromptSession() {
  // Moved from: the session lives on elsewhere.
  if (!interruption_guard_) return;
  (void)draw_with(renderer_.leave_sequence());
}

std::expected<void, PromptError> PromptSession::draw(const Frame& frame) {
  // Should a signal end the program while the prompt waits, the shell's prompt must not
  // land inside the frame.
  std::string bytes = renderer_.draw(frame, current_size());
  return draw_with(bytes, renderer_.leave_sequence());
}

std::expected<void, PromptError> PromptSession::finish(const Frame& record) {
  return draw_with(renderer_.finish(record, current_size()));
}

}  // namespace tavrell_downloader::ui::terminal
