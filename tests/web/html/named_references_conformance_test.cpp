#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "web/html/named_references.hpp"

namespace tavrell_downloader::web::html {
namespace {

// The generated table against the file it was generated from: every name there is found
// whole with its text, every name listed as "not a reference without its semicolon" finds
// nothing, and the table holds no name the file does not.
TEST(NamedReferencesConformance, TableMatchesHtml5libList) {
  const auto file = std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "html5lib-tests" / "tokenizer" /
                    "namedEntities.test";
  std::ifstream in(file);
  if (!in) GTEST_SKIP() << "The html5lib list of named references (" << file << ") is not available.";
  const auto cases = nlohmann::json::parse(in).at("tests");

  std::size_t references = 0;
  for (const auto& test : cases) {
    const std::string input = test.at("input");
    std::string text;
    for (const auto& token : test.at("output")) text += token.at(1).get<std::string>();
    const auto match = longest_named_reference(std::string_view(input).substr(1));
    if (text == input) {
      EXPECT_FALSE(match.has_value()) << input;
      continue;
    }
    ++references;
    ASSERT_TRUE(match.has_value()) << input;
    EXPECT_EQ(match->length, input.size() - 1) << input;
    EXPECT_EQ(match->replacement, text) << input;
  }
  EXPECT_EQ(named_references.entries.size(), references);
}

}  // namespace
}  // namespace tavrell_downloader::web::html
