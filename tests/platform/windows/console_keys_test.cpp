// Key events as the console delivers them, turned into the bytes the prompts decode. Wine's
// console gives the same events for a terminal's keys (see console_e2e.sh); a table reaches
// the cases a terminal cannot type on demand.

#include "platform/windows/console_keys.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tavrell_downloader::platform::windows {
namespace {

KEY_EVENT_RECORD key(WORD virtual_key, wchar_t character, BOOL down = TRUE, WORD repeat = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = down;
  event.wRepeatCount = repeat;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = character;
  return event;
}

TEST(ConsoleKeyTranslator, GivesTheBytesATerminalSends) {
  const struct {
    const char* name;
    std::vector<KEY_EVENT_RECORD> events;
    std::string expected;
  } cases[] = {
      {"arrows", {key(VK_UP, 0), key(VK_DOWN, 0), key(VK_RIGHT, 0), key(VK_LEFT, 0)}, "\x1b[A\x1b[B\x1b[C\x1b[D"},
      {"editing keys", {key(VK_HOME, 0), key(VK_END, 0), key(VK_DELETE, 0)}, "\x1b[H\x1b[F\x1b[3~"},
      {"page keys", {key(VK_PRIOR, 0), key(VK_NEXT, 0)}, "\x1b[5~\x1b[6~"},
      {"enter, backspace, escape", {key(VK_RETURN, L'\r'), key(VK_BACK, L'\b'), key(VK_ESCAPE, 0x1b)}, "\r\x7f\x1b"},
      {"ctrl+c and ctrl+r as control characters", {key('C', 0x03), key('R', 0x12)}, "\x03\x12"},
      {"letters and umlauts in UTF-8", {key('A', L'a'), key(0, L'\u00e4'), key(0, L'\u20ac')}, "a\xC3\xA4\xE2\x82\xAC"},
      {"a surrogate pair is one character", {key(0, 0xD83D), key(0, 0xDD11)}, "\xF0\x9F\x94\x91"},
      {"a lone low surrogate is dropped", {key(0, 0xDD11), key('A', L'a')}, "a"},
      {"a held key repeats", {key('X', L'x', TRUE, 3)}, "xxx"},
      {"releases and lone modifiers give nothing", {key('A', L'a', FALSE), key(VK_SHIFT, 0), key(VK_CONTROL, 0)}, ""},
  };
  for (const auto& [name, events, expected] : cases) {
    ConsoleKeyTranslator translator;
    std::string bytes;
    for (const KEY_EVENT_RECORD& event : events) bytes += translator.translate(event);
    EXPECT_EQ(bytes, expected) << name;
  }
}

}  // namespace
}  // namespace tavrell_downloader::platform::windows
