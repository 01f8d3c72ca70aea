#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "web/encoding/decode.hpp"
#include "web/encoding/encoding.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

// The Encoding Standard's own list of encodings and labels, kept beside the repository.
const std::filesystem::path encodings_file =
    std::filesystem::path(TAVRELL_SHARED_DIR) / "conformance" / "encodings.json";

class EncodingLabelsConformance : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(encodings_file);
    if (!in) GTEST_SKIP() << "The encodings list " << encodings_file << " is not available.";
    groups_ = nlohmann::json::parse(in);
  }

  nlohmann::json groups_;
};

TEST_F(EncodingLabelsConformance, EveryLabelNamesItsEncoding) {
  std::size_t labels = 0;
  for (const auto& group : groups_) {
    for (const auto& encoding : group.at("encodings")) {
      const std::string name = encoding.at("name");
      for (const auto& label_json : encoding.at("labels")) {
        const std::string label = label_json;
        ++labels;
        const auto found = encoding_for_label(label);
        ASSERT_TRUE(found.has_value()) << label;
        EXPECT_EQ(encoding_name(*found), name) << label;
      }
      EXPECT_EQ(encoding_for_label(name), encoding_for_label(encoding.at("labels").at(0).get<std::string>()))
          << name;
    }
  }
  EXPECT_GT(labels, 200u);
}

// Catches a converter missing from ICU's data: it would decode nothing as its own text.
TEST_F(EncodingLabelsConformance, EveryEncodingDecodesAsciiTextAsItself) {
  for (const auto& group : groups_) {
    for (const auto& encoding : group.at("encodings")) {
      const std::string name = encoding.at("name");
      if (name == "replacement" || name.starts_with("UTF-16")) continue;
      EXPECT_EQ(decode(*encoding_for_label(encoding.at("labels").at(0).get<std::string>()), "Rechnung 2024"),
                "Rechnung 2024")
          << name;
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::encoding
