#include "logging/safe_context.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::logging {
namespace {

std::string replaced(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += "\uFFFD";
  return out;
}

TEST(SafeContext, KeepsAtMost120CharactersOnOneLineInTheirOwnOrder) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(119, 'a') + "\n", std::string(119, 'a') + "\uFFFD"},
      {std::string(121, 'a'), std::string(120, 'a') + "\u2026"},
      {"R-1\r\nR-2", "R-1\uFFFD\uFFFDR-2"},
      // A right-to-left override would show "R-1\u202Egnp.exe" as "R-1exe.png".
      {"R-1\u202Egnp.exe", "R-1\uFFFDgnp.exe"},
      {"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069", replaced(11)},
      {"\u2069" + std::string(119, 'a') + "\u202E", "\uFFFD" + std::string(119, 'a') + "\u2026"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_context(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tavrell_downloader::logging
