#include "web/encoding/decode.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "text/utf8.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

using namespace std::string_literals;

TEST(DecodeHtmlBody, ChoosesTheEncodingAsBrowsersDo) {
  struct Case {
    std::string name;
    std::optional<std::string> content_type;
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {"declared ISO-8859-1 reads as windows-1252", "text/html; charset=ISO-8859-1", "\xE4", "\u00e4"},
      {"no Content-Type is UTF-8", std::nullopt, "\xC3\xA4", "\u00e4"},
      {"no charset is UTF-8", "text/html", "\xC3\xA4", "\u00e4"},
      {"UTF-16LE page with a byte-order mark", "text/html", "\xFF\xFE" "a\0\xE4\0"s, "a\u00e4"},
      {"UTF-16BE page with a byte-order mark", std::nullopt, "\xFE\xFF\0a\0\xE4"s, "a\u00e4"},
      {"byte-order mark overrides the declared charset", "text/html; charset=windows-1252",
       "\xEF\xBB\xBF\xC3\xA4", "\u00e4"},
      {"UTF-8 byte-order mark is dropped", "text/html; charset=utf-8", "\xEF\xBB\xBFx", "x"},
      {"invalid UTF-8 becomes U+FFFD", "text/html; charset=utf-8", "a\xE4z\xC3", "a\uFFFDz\uFFFD"},
      {"quoted charset", "text/html; charset=\"latin1\"", "\xE4", "\u00e4"},
      {"quoted charset with an escape", "text/html; charset=\"lat\\in1\"", "\xE4", "\u00e4"},
      {"label letters in any case", "text/html; charset=Windows-1252", "\x80", "\u20ac"},
      {"label with ASCII whitespace around it", "text/html; charset=\"  latin1\t\"", "\xE4", "\u00e4"},
      {"parameter names in any case", "TEXT/HTML; CharSet=latin1", "\xE4", "\u00e4"},
      {"first charset parameter wins", "text/html; charset=utf-8; charset=latin1", "\xC3\xA4", "\u00e4"},
      {"parameter without a value is skipped", "text/html; x; charset=latin1", "\xE4", "\u00e4"},
      {"unknown label is UTF-8", "text/html; charset=x-unknown", "\xC3\xA4", "\u00e4"},
      {"empty label is UTF-8", "text/html; charset=\"\"", "\xC3\xA4", "\u00e4"},
      {"space before \"=\" makes no charset", "text/html; charset =latin1", "\xE4", "\uFFFD"},
      {"not a media type", "text; charset=latin1", "\xE4", "\uFFFD"},
      {"non-printable header is ignored", "text/html; charset=latin1; x=\"\xE4\"", "\xE4", "\uFFFD"},
      {"control character in the header", "text/html; charset=latin1\x01", "\xC3\xA4", "\u00e4"},
      {"ascii reads as windows-1252", "text/html; charset=us-ascii", "\x80", "\u20ac"},
      {"windows-1252 0x80 and 0x81", "text/html; charset=windows-1252", "\x80\x81", "\u20ac\u0081"},
      {"utf-16 label is UTF-16LE", "text/html; charset=utf-16", "a\0"s, "a"},
      {"replacement encoding", "text/html; charset=iso-2022-kr", "<script>", "\uFFFD"},
      {"replacement encoding of nothing", "text/html; charset=replacement", "", ""},
      {"x-user-defined", "text/html; charset=x-user-defined", "a\x80\xFF", "a\uF780\uF7FF"},
      {"ISO-8859-16", "text/html; charset=iso-8859-16", "\xAA\xA4", "\u0218\u20ac"},
      {"ISO-8859-2", "text/html; charset=latin2", "\xB1", "\u0105"},
      {"KOI8-R", "text/html; charset=koi8-r", "\xC1", "\u0430"},
      {"Shift_JIS", "text/html; charset=shift_jis", "\x82\xA0\x93\xFA", "\u3042\u65e5"},
      {"Shift_JIS truncated", "text/html; charset=sjis", "a\x82", "a\uFFFD"},
      {"EUC-KR", "text/html; charset=euc-kr", "\xB0\xA1", "\uac00"},
      {"gb18030 two and four bytes", "text/html; charset=gb18030", "\xC4\xE3\x81\x30\x81\x30",
       "\u4f60\u0080"},
      {"GBK", "text/html; charset=gbk", "\xC4\xE3", "\u4f60"},
      {"Big5", "text/html; charset=big5", "\xA4\x40", "\u4e00"},
      {"EUC-JP", "text/html; charset=euc-jp", "\xA4\xA2", "\u3042"},
      {"ISO-2022-JP", "text/html; charset=iso-2022-jp", "\x1B$B$\"\x1B(B", "\u3042"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_html_body(c.content_type, c.body), c.expected) << c.name;
  }
}

TEST(DecodeHtmlBody, Utf16ErrorsBecomeReplacementCharacters) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"surrogate pair", "\x3D\xD8\x00\xDE"s, "\U0001F600"},
      {"lone lead surrogate before a character", "\x3D\xD8" "a\0"s, "\uFFFDa"},
      {"lone lead surrogate before another", "\x3D\xD8\x3D\xD8\x00\xDE"s, "\uFFFD\U0001F600"},
      {"lone trail surrogate", "\x00\xDE" "a\0"s, "\uFFFDa"},
      {"odd trailing byte", "a\0b"s, "a\uFFFD"},
      {"lead surrogate and an odd trailing byte are one error", "\x3D\xD8\x00"s, "\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(Encoding::Utf16Le, c.bytes), c.expected) << c.name;
    std::string swapped = c.bytes;
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    EXPECT_EQ(decode(Encoding::Utf16Be, swapped), c.expected) << c.name << " (big endian)";
  }
}

// Whatever the bytes and the encoding, the text is valid UTF-8.
TEST(DecodeHtmlBody, AlwaysGivesValidUtf8) {
  std::mt19937 random(20240601);
  std::string all_bytes;
  for (int byte = 0; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
  for (int e = 0; e <= static_cast<int>(Encoding::XUserDefined); ++e) {
    const auto encoding = static_cast<Encoding>(e);
    EXPECT_TRUE(text::is_valid_utf8(decode(encoding, all_bytes))) << encoding_name(encoding);
    for (int round = 0; round < 50; ++round) {
      std::string bytes(random() % 64, '\0');
      for (char& byte : bytes) byte = static_cast<char>(random());
      EXPECT_TRUE(text::is_valid_utf8(decode(encoding, bytes))) << encoding_name(encoding);
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::encoding
