#include "ui/terminal/key_decoder.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrell_downloader::ui::terminal {
namespace {

Key code(KeyCode c) { return Key{.code = c, .character = 0}; }
Key character(char32_t c) { return Key{.code = KeyCode::Character, .character = c}; }

std::vector<Key> drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

// All bytes in one read, then the quiet period after them.
std::vector<Key> decode_whole(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.feed(bytes);
  std::vector<Key> keys = drain(decoder);
  if (const auto last = decoder.expire()) keys.push_back(*last);
  return keys;
}

// One byte per read, with no quiet period between them: how a slow line or a loaded
// machine may deliver a sequence.
std::vector<Key> decode_byte_by_byte(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  for (const char byte : bytes) {
    decoder.feed(std::string(1, byte));
    for (const Key& key : drain(decoder)) keys.push_back(key);
  }
  if (const auto last = decoder.expire()) keys.push_back(*last);
  return keys;
}

struct Case {
  std::string name;
  std::string bytes;
  std::vector<Key> keys;
};

class KeyDecoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTest, DecodesWholeAndSplitInput) {
  EXPECT_EQ(decode_whole(GetParam().bytes), GetParam().keys);
  EXPECT_EQ(decode_byte_by_byte(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, KeyDecoderTest,
    ::testing::Values(
        Case{"Arrows",
             "\x1b[A\x1b[B\x1b[C\x1b[D",
             {code(KeyCode::Up), code(KeyCode::Down), code(KeyCode::Right), code(KeyCode::Left)}},
        Case{"ApplicationModeArrows", "\x1bOA\x1bOB", {code(KeyCode::Up), code(KeyCode::Down)}},
        Case{"ModifiedArrowIsStillAnArrow", "\x1b[1;5B", {code(KeyCode::Down)}},
        Case{"HomeEndDeletePages",
             "\x1b[H\x1b[4~\x1b[3~\x1b[5~\x1b[6~",
             {code(KeyCode::Home), code(KeyCode::End), code(KeyCode::Delete), code(KeyCode::PageUp),
              code(KeyCode::PageDown)}},
        Case{"UnknownSequenceIsIgnoredNotEscape", "\x1b[15~", {code(KeyCode::Ignored)}},
        Case{"LoneEscapeAtTheEnd", "a\x1b", {character('a'), code(KeyCode::Escape)}},
        Case{"DoubleEscape", "\x1b\x1b", {code(KeyCode::Escape), code(KeyCode::Escape)}},
        Case{"AltWithALetterIsNotEscape", "\x1bx", {code(KeyCode::Ignored)}},
        Case{"ControlKeys",
             "\x03\x12\r\n\x7f\x08",
             {code(KeyCode::Interrupt), code(KeyCode::ToggleReveal), code(KeyCode::Enter),
              code(KeyCode::Enter), code(KeyCode::Backspace), code(KeyCode::Backspace)}},
        Case{"OtherControlBytesAreIgnored",
             "\x01\x1f",
             {code(KeyCode::Ignored), code(KeyCode::Ignored)}},
        Case{"Utf8Characters",
             "ä山😀",
             {character(U'ä'), character(U'山'), character(U'\U0001F600')}},
        Case{"InvalidUtf8IsIgnoredWithoutSwallowingTheNextKey",
             "\xc3(\xff",
             {code(KeyCode::Ignored), character('('), code(KeyCode::Ignored)}},
        Case{"TruncatedUtf8AtTheEndIsDropped", "a\xe5\xb1", {character('a')}}),
    [](const auto& info) { return info.param.name; });

TEST(KeyDecoder, ReportsWhatItIsWaitingFor) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::None);
  decoder.feed("\x1b");
  EXPECT_EQ(decoder.next(), std::nullopt);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::LoneEscape);
  // The rest of an arrow key arriving later turns it into the arrow, never Escape.
  decoder.feed("[");
  EXPECT_EQ(decoder.next(), std::nullopt);
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::Partial);
  decoder.feed("B");
  EXPECT_EQ(decoder.next(), code(KeyCode::Down));
  EXPECT_EQ(decoder.pending(), KeyDecoder::Pending::None);
}

}  // namespace
}  // namespace tavrell_downloader::ui::terminal
