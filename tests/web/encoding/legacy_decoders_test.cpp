// How each multi-byte decoder treats malformed input: which bytes one U+FFFD stands for, and
// which bytes after an error are read again. The mapped sequences themselves are checked
// against the index files by the conformance test.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "web/encoding/decode.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

using namespace std::string_literals;

struct Case {
  std::string name;
  std::string bytes;
  std::string expected;
};

void expect_decodings(Encoding encoding, std::span<const Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode(encoding, c.bytes), c.expected) << encoding_name(encoding) << ": " << c.name;
  }
}

TEST(LegacyDecoders, Gb18030AndGbkErrorRules) {
  const Case cases[] = {
      {"0x80 is the euro sign", "\x80", "\u20AC"},
      {"A3 A0 is the ideographic space", "\xA3\xA0", "\u3000"},
      {"GB 18030-2022 mapping out of the private use area", "\xA6\xD9", "\uFE10"},
      {"0xFF is no lead", "\xFF" "a", "\uFFFDa"},
      {"lead at the end", "a\x81", "a\uFFFD"},
      {"lead and a byte outside every range", "\x81\xFF" "a", "\uFFFDa"},
      {"ASCII after a lead is read again", "\x81\x7F", "\uFFFD\x7F"},
      {"two of four bytes at the end", "\x81\x30", "\uFFFD"},
      {"three of four bytes at the end", "\x81\x30\x81", "\uFFFD"},
      {"bad third byte puts back the second", "\x81\x30" "A", "\uFFFD0A"},
      {"bad fourth byte puts back the second and third", "\x81\x30\x81" "A", "\uFFFD0\u4E04"},
      {"first four-byte pointer", "\x81\x30\x81\x30", "\u0080"},
      {"four-byte pointer of U+E7C7", "\x81\x35\xF4\x37", "\uE7C7"},
      {"last pointer of the Basic Multilingual Plane", "\x84\x31\xA4\x39", "\uFFFF"},
      {"pointer after it maps to nothing", "\x84\x31\xA5\x30", "\uFFFD"},
      {"first supplementary pointer", "\x90\x30\x81\x30", "\U00010000"},
      {"last supplementary pointer", "\xE3\x32\x9A\x35", "\U0010FFFF"},
      {"pointer after U+10FFFF", "\xE3\x32\x9A\x36", "\uFFFD"},
  };
  expect_decodings(Encoding::Gb18030, cases);
  expect_decodings(Encoding::Gbk, cases);
}

TEST(LegacyDecoders, Big5ErrorRules) {
  const Case cases[] = {
      {"Hong Kong extension 87 A4", "\x87\xA4", "\u9F97"},
      {"Hong Kong extension beyond the BMP", "\x87\x45", "\U00027267"},
      {"letter with a combining mark", "\x88\x62\x88\x64", "\u00CA\u0304\u00CA\u030C"},
      {"bad trail byte is one error", "\x81\x81", "\uFFFD"},
      {"ASCII after a bad trail byte stays", "\x81\x87" "A", "\uFFFD" "A"},
      {"unmapped pointer puts back ASCII", "\x81\x41", "\uFFFD" "A"},
      {"0x80 is no lead", "\x80", "\uFFFD"},
      {"0xFF is no lead", "\xFF", "\uFFFD"},
      {"lead at the end", "a\xA4", "a\uFFFD"},
  };
  expect_decodings(Encoding::Big5, cases);
}

TEST(LegacyDecoders, EucJpErrorRules) {
  const Case cases[] = {
      {"0x80 is an error", "\x80", "\uFFFD"},
      {"half-width katakana", "\x8E\xA1\x8E\xDF", "\uFF61\uFF9F"},
      {"0x8E and a byte past the katakana", "\x8E\xE0" "a", "\uFFFDa"},
      {"0x8E puts back ASCII", "\x8E" "A", "\uFFFD" "A"},
      {"JIS X 0212", "\x8F\xA2\xAF", "\u02D8"},
      {"unmapped JIS X 0212 pointer", "\x8F\xA1\xA1", "\uFFFD"},
      {"0x8F puts back ASCII", "\x8F" "A", "\uFFFD" "A"},
      {"JIS X 0212 lead puts back ASCII", "\x8F\xA2" "A", "\uFFFD" "A"},
      {"JIS X 0212 cut at the end", "\x8F\xA2", "\uFFFD"},
      {"JIS X 0208 trail puts back ASCII", "\xA4" "A", "\uFFFD" "A"},
      {"JIS X 0208 lead at the end", "\xA4", "\uFFFD"},
      {"0xFF is no lead", "\xFF", "\uFFFD"},
  };
  expect_decodings(Encoding::EucJp, cases);
}

TEST(LegacyDecoders, Iso2022JpErrorRules) {
  const Case cases[] = {
      {"JIS X 0208 and back to ASCII", "\x1B$B$\"\x1B(Ba", "\u3042a"},
      {"JIS X 0208 with ESC $ @", "\x1B$@$\"", "\u3042"},
      {"Roman yen sign and overline", "\x1B(J\\~a", "\u00A5\u203E" "a"},
      {"Katakana", "\x1B(I!_", "\uFF61\uFF9F"},
      {"Katakana out of range", "\x1B(I`", "\uFFFD"},
      {"shift-out and shift-in", "\x0E\x0F", "\uFFFD\uFFFD"},
      {"byte above ASCII", "a\x80", "a\uFFFD"},
      {"lead at the end", "\x1B$B$", "\uFFFD"},
      {"escape instead of a trail byte", "\x1B$B$\x1B(Ba", "\uFFFDa"},
      {"trail byte out of range", "\x1B$B$\x7F" "$\"", "\uFFFD\u3042"},
      {"lead byte out of range", "\x1B$B\x7F", "\uFFFD"},
      {"two switches in a row", "\x1B(B\x1B(Ja", "\uFFFDa"},
      {"switches with text between", "\x1B(Ja\x1B(Ba", "aa"},
      {"ESC at the end", "a\x1B", "a\uFFFD"},
      {"ESC $ at the end puts back the $", "\x1B$", "\uFFFD$"},
      {"unknown escape puts back both bytes", "\x1B(X", "\uFFFD(X"},
      {"ESC and a byte that starts none", "\x1B" "A", "\uFFFD" "A"},
      {"ESC ESC", "\x1B\x1B(Ba", "\uFFFDa"},
      {"unknown escape keeps the current set", "\x1B(J\x1B(X\\", "\uFFFD(X\u00A5"},
  };
  expect_decodings(Encoding::Iso2022Jp, cases);
}

TEST(LegacyDecoders, ShiftJisErrorRules) {
  const Case cases[] = {
      {"0x1A is itself", "\x1A", "\x1A"},
      {"0x80 is U+0080", "\x80", "\u0080"},
      {"half-width katakana", "\xA1\xDF", "\uFF61\uFF9F"},
      {"user-defined area", "\xF0\x40\xF9\xFC", "\uE000\uE757"},
      {"0xA0 is no lead", "\xA0", "\uFFFD"},
      {"0xFD is no lead", "\xFD", "\uFFFD"},
      {"ASCII trail is read again", "\x82\x39", "\uFFFD" "9"},
      {"DEL trail is read again", "\x81\x7F", "\uFFFD\x7F"},
      {"trail outside every range is one error", "\x82\xFD" "a", "\uFFFDa"},
      {"lead at the end", "a\x82", "a\uFFFD"},
  };
  expect_decodings(Encoding::ShiftJis, cases);
}

TEST(LegacyDecoders, EucKrErrorRules) {
  const Case cases[] = {
      {"0x80 is an error", "\x80", "\uFFFD"},
      {"first extended pointer", "\x81\x41", "\uAC02"},
      {"unmapped pointer puts back ASCII", "\xC7" "A", "\uFFFD" "A"},
      {"user-defined area", "\xC9\xA1", "\uFFFD"},
      {"trail outside every range is one error", "\xB0\xFF" "a", "\uFFFDa"},
      {"ASCII below the trail range is read again", "\xB0" "1", "\uFFFD" "1"},
      {"0xFF is no lead", "\xFF", "\uFFFD"},
      {"lead at the end", "a\xB0", "a\uFFFD"},
  };
  expect_decodings(Encoding::EucKr, cases);
}

// Bytes where vendors' tables and browsers disagree.
TEST(LegacyDecoders, SingleByteTablesFollowBrowsers) {
  const struct {
    Encoding encoding;
    Case c;
  } cases[] = {
      {Encoding::Ibm866, {"0x1A is itself", "\x1A", "\x1A"}},
      {Encoding::Koi8U, {"0xAE is short u", "\xAE", "\u045E"}},
      {Encoding::Windows1253, {"0xAA has no character", "\xAA", "\uFFFD"}},
      {Encoding::Windows1255, {"0xCA is holam haser for vav", "\xCA", "\u05BA"}},
      {Encoding::Windows874, {"0xDB has no character", "\xDB", "\uFFFD"}},
  };
  for (const auto& [encoding, c] : cases) expect_decodings(encoding, std::span(&c, 1));
}

// A text of errors is three times as long as its bytes: the decoders' output must grow.
TEST(LegacyDecoders, TextLongerThanItsBytes) {
  const std::string bytes(10000, '\xFF');
  std::string expected;
  for (std::size_t i = 0; i < bytes.size(); ++i) expected += "\uFFFD";
  for (const Encoding encoding : {Encoding::Windows874, Encoding::Gb18030, Encoding::Big5, Encoding::EucJp,
                                  Encoding::Iso2022Jp, Encoding::ShiftJis, Encoding::EucKr}) {
    EXPECT_EQ(decode(encoding, bytes), expected) << encoding_name(encoding);
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::encoding
