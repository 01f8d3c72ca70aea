#pragma once

#include <windows.h>

#include <string>

// The console hands us key events, while the prompts read the bytes a terminal sends. Each
// key the prompts know becomes the bytes an xterm sends for it: arrows and the editing keys
// as escape sequences, Enter as a carriage return, Backspace as DEL, and with processed input
// off, Ctrl+C and Ctrl+R as their control characters.
namespace tavrell_downloader::platform::windows {

class ConsoleKeyTranslator {
 public:
  // The bytes for one input event: nothing for a key release, a lone modifier or a key
  // without a meaning here. A character outside the Basic Multilingual Plane arrives as two
  // events, one per surrogate, and yields its bytes with the second.
  std::string translate(const KEY_EVENT_RECORD& event);

 private:
  wchar_t pending_high_surrogate_ = 0;
};

}  // namespace tavrell_downloader::platform::windows
