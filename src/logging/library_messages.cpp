#include "logging/library_messages.hpp"

#include <string>

#include "logging/event.hpp"
#include "logging/panic.hpp"
#include "logging/safe_context.hpp"

namespace tavrell_downloader::logging {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::logging";

Level our_level(platform::LibraryMessage::Severity severity) {
  switch (severity) {
    case platform::LibraryMessage::Severity::Error: return Level::Error;
    case platform::LibraryMessage::Severity::Warning: return Level::Warn;
    case platform::LibraryMessage::Severity::Info: return Level::Info;
  }
  panic("a library message has one of its declared severities");
}

}  // namespace

void record_library_message(const platform::LibraryMessage& message) {
  const std::string safe_text = safe_context(message.text);
  emit(our_level(message.severity), log_target, "library message",
       {{"domain", text(message.domain)}, {"level", display(message.level)}, {"message", text(safe_text)}});
}

}  // namespace tavrell_downloader::logging
