#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::text {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(SafeDisplayText, CutsAtScalarValuesAndReplacesControls) {
  struct Case {
    std::string name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"plain", "R2024-17", "R2024-17"},
      {"exactly the limit", repeat("a", 120), repeat("a", 120)},
      {"one past the limit", repeat("a", 121), repeat("a", 120) + "\u2026"},
      {"multibyte at the limit", repeat("\u00e4", 120), repeat("\u00e4", 120)},
      {"multibyte past the limit", repeat("\u00e4", 121), repeat("\u00e4", 120) + "\u2026"},
      {"four-byte characters are never split", repeat("\U0001F600", 121),
       repeat("\U0001F600", 120) + "\u2026"},
      {"line feed", "a\nb", "a\uFFFDb"},
      {"NUL and DEL", std::string("a\0b\x7f", 4), "a\uFFFDb\uFFFD"},
      {"C1 controls U+0080 and U+009F", "\u0080x\u009f", "\uFFFDx\uFFFD"},
      {"U+00A0 is not a control", "\u00a0", "\u00a0"},
      {"bidirectional marks and overrides", "\u061cx\u200e\u200f\u202a\u202e\u2066\u2069",
       "\uFFFDx\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"neighbours of the bidirectional ranges stay", "\u061b\u200d\u2029\u202f\u2065\u206a",
       "\u061b\u200d\u2029\u202f\u2065\u206a"},
      {"escape sequence", "\x1b[31mred", "\uFFFD[31mred"},
      {"ill-formed bytes", "a\xff\xfe", "a\uFFFD\uFFFD"},
      {"controls beyond the cut do not count", repeat("a", 120) + "\n", repeat("a", 120) + "\u2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(safe_display_text(c.input, 120), c.expected) << c.name;
  }
}

TEST(SafeDisplayText, HonoursOtherLimits) {
  EXPECT_EQ(safe_display_text(repeat("x", 80), 80), repeat("x", 80));
  EXPECT_EQ(safe_display_text(repeat("x", 81), 80), repeat("x", 80) + "\u2026");
}

TEST(DecodeNext, ReplacesEachMaximalIllFormedPrefixOnce) {
  struct Case {
    std::string name;
    std::string input;
    std::u32string expected;
  };
  const Case cases[] = {
      {"ascii", "ab", U"ab"},
      {"two bytes", "\xc3\xa4", U"\u00e4"},
      {"truncated three-byte sequence", "\xe2\x82", U"\uFFFD"},
      {"truncated then ascii", "\xe2\x82x", U"\uFFFDx"},
      {"overlong two bytes", "\xc0\xaf", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xe0\x80\xaf", U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lone continuation", "\x80", U"\uFFFD"},
      {"largest scalar", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    std::u32string decoded;
    for (std::size_t position = 0; position < c.input.size();) {
      decoded += decode_next(c.input, position);
    }
    EXPECT_EQ(decoded, c.expected) << c.name;
  }
}

TEST(Utf8, ValidityAndCounting) {
  EXPECT_TRUE(is_valid_utf8("Rechnung \u00e4\U0001F600 \uFFFD"));
  EXPECT_FALSE(is_valid_utf8("\xc3"));
  EXPECT_FALSE(is_valid_utf8("\xed\xa0\x80"));
  EXPECT_EQ(count_scalar_values("a\u00e4\u2026\U0001F600"), 4u);
}

TEST(ToValidUtf8, ReplacesOnlyIllFormedSequences) {
  EXPECT_EQ(to_valid_utf8("Rechnung \u00e4\U0001F600"), "Rechnung \u00e4\U0001F600");
  EXPECT_EQ(to_valid_utf8("\uFEFFbom kept"), "\uFEFFbom kept");
  EXPECT_EQ(to_valid_utf8(std::string("a\xff") + "b\xe2\x82"), "a\uFFFDb\uFFFD");
  EXPECT_EQ(to_valid_utf8("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");
}

TEST(AppendUtf8, RoundTripsEveryEncodingLength) {
  for (char32_t c : {U'\u0041', U'\u00e4', U'\u2026', U'\U0001F600', U'\U0010FFFF'}) {
    std::string encoded;
    append_utf8(encoded, c);
    std::size_t position = 0;
    EXPECT_EQ(decode_next(encoded, position), c);
    EXPECT_EQ(position, encoded.size());
  }
}

}  // namespace
}  // namespace tavrell_downloader::text
