#pragma once

#include <expected>
#include <memory>

#include "error/try.hpp"
#include "platform/interruption.hpp"
#include "platform/terminal.hpp"
#include "ui/prompt_result.hpp"
#include "ui/terminal/frame.hpp"
#include "ui/terminal/key_reader.hpp"
#include "ui/terminal/renderer.hpp"

namespace tavrell_downloader::ui::terminal {

// The terminal for the life of one prompt: raw mode, the signal guard that undoes it, the
// key reader and the drawing. Everything is put back when the session ends, however it
// ends.
class PromptSession {
 public:
  // Fails at once, without writing anything, when standard input is not a terminal.
  static std::expected<PromptSession, PromptError> open();

  std::expected<Key, PromptError> read_key();
  std::expected<void, PromptError> draw(const Frame& frame);
  // Leaves `record` on screen in place of the prompt.
  std::expected<void, PromptError> finish(const Frame& record);

  PromptSession(PromptSession&&) noexcept = default;
  PromptSession& operator=(PromptSession&&) = delete;
  PromptSession(const PromptSession&) = delete;
  PromptSession& operator=(const PromptSession&) = delete;
  // A prompt left without its record (the terminal failed) still leaves the cursor on a
  // fresh line below its frame.
  ~PromptSession();

 private:
  PromptSession(std::unique_ptr<platform::InterruptionGuard> guard, platform::RawMode raw_mode);

  // Declared first so that raw mode is left before the handlers that undo it are removed.
  std::unique_ptr<platform::InterruptionGuard> interruption_guard_;
  platform::RawMode raw_mode_;
  KeyReader keys_;
  Renderer renderer_;
};

// Runs a prompt widget until it has an answer, the user presses Escape (nothing) or Ctrl+C
// (PromptError::Interrupted), or the terminal fails. A widget offers frame(), handle(key)
// giving its answer once it has one, record(answer) and record_note(text).
template <typename Widget>
PromptResult<typename Widget::Answer> run_prompt(Widget& widget) {
  TRY_ASSIGN(PromptSession session, PromptSession::open());
  TRY(session.draw(widget.frame()));
  for (;;) {
    TRY_ASSIGN(const Key key, session.read_key());
    if (key.code == KeyCode::Escape) {
      TRY(session.finish(widget.record_note("<cancelled>")));
      return std::nullopt;
    }
    if (key.code == KeyCode::Interrupt) {
      TRY(session.finish(widget.record_note("<interrupted>")));
      return std::unexpected(PromptError::interrupted());
    }
    if (auto answer = widget.handle(key)) {
      TRY(session.finish(widget.record(*answer)));
      return answer;
    }
    TRY(session.draw(widget.frame()));
  }
}

}  // namespace tavrell_downloader::ui::terminal
