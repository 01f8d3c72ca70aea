#include "logging/safe_context.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tavrell_downloader::logging {
namespace {

TEST(SafeContext, KeepsAtMost120CharactersOnOneLine) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {std::string(119, 'a') + "\n", std::string(119, 'a') + "\uFFFD"},
      {std::string(121, 'a'), std::string(120, 'a') + "\u2026"},
      {"R-1\r\nR-2", "R-1\uFFFD\uFFFDR-2"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_context(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace tavrell_downloader::logging
