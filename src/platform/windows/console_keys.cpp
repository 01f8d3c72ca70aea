#include "platform/windows/console_keys.hpp"

#include <algorithm>
#include <string_view>

#include "text/utf8.hpp"

namespace tavrell_downloader::platform::windows {
namespace {

std::string_view key_sequence(WORD virtual_key) {
  switch (virtual_key) {
    case VK_UP:
      return "\x1b[A";
    case VK_DOWN:
      return "\x1b[B";
    case VK_RIGHT:
      return "\x1b[C";
    case VK_LEFT:
      return "\x1b[D";
    case VK_HOME:
      return "\x1b[H";
    case VK_END:
      return "\x1b[F";
    case VK_DELETE:
      return "\x1b[3~";
    case VK_PRIOR:
      return "\x1b[5~";
    case VK_NEXT:
      return "\x1b[6~";
    case VK_RETURN:
      return "\r";
    case VK_BACK:
      return "\x7f";
    case VK_ESCAPE:
      return "\x1b";
    default:
      return {};
  }
}

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string ConsoleKeyTranslator::translate(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return {};
  std::string one;
  if (const std::string_view sequence = key_sequence(event.wVirtualKeyCode); !sequence.empty()) {
    one = sequence;
  } else {
    const wchar_t unit = event.uChar.UnicodeChar;
    if (unit == 0) return {};
    if (is_high_surrogate(unit)) {
      pending_high_surrogate_ = unit;
      return {};
    }
    char32_t scalar = unit;
    if (is_low_surrogate(unit)) {
      if (pending_high_surrogate_ == 0) return {};
      scalar = 0x10000 + ((static_cast<char32_t>(pending_high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    text::append_utf8(one, scalar);
  }
  pending_high_surrogate_ = 0;
  std::string bytes;
  for (WORD i = 0; i < std::max<WORD>(event.wRepeatCount, 1); ++i) bytes += one;
  return bytes;
}

}  // namespace tavrell_downloader::platform::windows
