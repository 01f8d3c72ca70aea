#include "text/white_space.hpp"

#include <gtest/gtest.h>

namespace tavrell_downloader::text {
namespace {

TEST(IsWhiteSpace, MatchesTheUnicodePropertyAtItsEdges) {
  for (char32_t c : {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680',
                     U'\u2000', U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'}) {
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  // Zero-width space and the BOM look blank but are not white space; neither are controls.
  for (char32_t c : {U'\u0008', U'\u000E', U'\u001F', U'a', U'\u200B', U'\u200C', U'\uFEFF',
                     U'\u180E', U'\u0000'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace tavrell_downloader::text
