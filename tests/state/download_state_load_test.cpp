#include <gtest/gtest.h>

#include <string>

#include "state/download_state.hpp"
#include "state_test_support.hpp"
#include "support/symlinks.hpp"

namespace tavrell_downloader::state {
namespace {

using namespace std::chrono;
using namespace std::string_view_literals;
namespace fs = std::filesystem;

constexpr calendar::Date march_15{year{2024}, month{3}, day{15}};

constexpr std::string_view valid_file = R"({
  "downloaded_invoices": {
    "R-1": {
      "order_date": "2024-03-15",
      "relative_path": "2024/a.pdf"
    }
  },
  "discovered_order_invoices": {
    "nId:1": {
      "order_date": "2024-03-15",
      "status": "Versendet",
      "invoice_ids": [
        "R-1"
      ]
    }
  }
}
)";

class DownloadStateLoad : public StateFileTest {
 protected:
  void expect_kind(std::string_view text, StateError::Kind kind) {
    write_state(text);
    auto loaded = DownloadState::load(paths());
    ASSERT_FALSE(loaded.has_value()) << text;
    EXPECT_EQ(loaded.error().kind(), kind) << text;
    EXPECT_EQ(read_state(), text) << "a failed load must not touch the file";
    EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"state.json"});
  }
};

TEST_F(DownloadStateLoad, RejectsEveryOtherShapeAsMalformed) {
  const std::string_view cases[] = {
      "",
      "   \n",
      "{}",
      R"({"discovered_order_invoices":{}})",
      R"({"downloaded_invoices":{},"version":1})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-03-15","relative_path":"a","size":1}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"nId:1":{"order_date":"2024-03-15","status":"s","invoice_ids":[],"url":"x"}}})",
      R"({"downloaded_invoices":{},"downloaded_invoices":{}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{},"discovered_order_invoices":{}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-03-15","order_date":"2024-03-15","relative_path":"a"}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","status":"a","status":"a","invoice_ids":[]}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-03-15"}}})",
      R"({"downloaded_invoices":{"R":{"relative_path":"a"}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","invoice_ids":[]}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-02-30","relative_path":"a"}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2023-02-29","status":"","invoice_ids":[]}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-3-15","relative_path":"a"}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"15.03.2024","relative_path":"a"}}})",
      R"({"downloaded_invoices":{"R":{"order_date":20240315,"relative_path":"a"}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-03-15","relative_path":null}}})",
      R"({"downloaded_invoices":{"R":{"order_date":"2024-03-15","relative_path":["a"]}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","status":"","invoice_ids":"R"}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","status":"","invoice_ids":[1]}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","status":"","invoice_ids":[[]]}}})",
      R"({"downloaded_invoices":{},"discovered_order_invoices":{"n":{"order_date":"2024-03-15","status":true,"invoice_ids":[]}}})",
      R"({"downloaded_invoices":[]})",
      R"({"downloaded_invoices":{"R":"2024/a.pdf"}})",
      R"({"downloaded_invoices":null})",
      R"([{"downloaded_invoices":{}}])",
      R"("downloaded_invoices")",
      R"({"downloaded_invoices":{}} {"downloaded_invoices":{}})",
      R"({"downloaded_invoices":{}}x)",
      // A torn write (zeros where the disk never got the data) or two files run together.
      "{\"downloaded_invoices\":{}}\0{\"downloaded_invoices\":{}}"sv,
      "{\"downloaded_invoices\":{}}\n\0\0\0\0"sv,
      R"({"downloaded_invoices":{})",
      "{\"downloaded_invoices\":{\"\xff\":{\"order_date\":\"2024-03-15\",\"relative_path\":\"a\"}}}",
      "{\"downloaded_invoices\":{\"R\":{\"order_date\":\"2024-03-15\",\"relative_path\":\"a\tb\"}}}",
      R"({"downloaded_invoices":{},})",
      R"(// comment
{"downloaded_invoices":{}})",
  };
  for (const auto text : cases) expect_kind(text, StateError::Kind::Malformed);
}

TEST_F(DownloadStateLoad, AcceptsAnyWhitespaceAndMemberOrder) {
  write_state(
      "\t{ \"discovered_order_invoices\" : { \"nId:1\" : { \"invoice_ids\" : [ \"R-1\" ] , \"status\" : \"Versendet\","
      " \"order_date\" : \"2024-03-15\" } } ,\r\n \"downloaded_invoices\" : { \"R-1\" : { \"relative_path\" : "
      "\"2024/a.pdf\", \"order_date\" : \"2024-03-15\" } } }\n\n ");
  auto loaded = DownloadState::load(paths());
  ASSERT_TRUE(loaded.has_value()) << std::get<JsonError>(loaded.error().cause()).description;
  // An editor may have put a byte-order mark in front; it is no content.
  write_state("\xef\xbb\xbf" + std::string(valid_file));
  auto with_mark = DownloadState::load(paths());
  ASSERT_TRUE(with_mark.has_value());
  write_state(valid_file);
  EXPECT_EQ(*loaded, DownloadState::load(paths()).value());
  EXPECT_EQ(*with_mark, *loaded);
}

TEST_F(DownloadStateLoad, ARepeatedKeyInsideAMapKeepsTheLastValue) {
  write_state(R"({
    "downloaded_invoices": {
      "R-1": {"order_date": "2020-01-01", "relative_path": "2020/old.pdf"},
      "R-1": {"order_date": "2024-03-15", "relative_path": "2024/new.pdf"}
    },
    "discovered_order_invoices": {
      "nId:1": {"order_date": "2020-01-01", "status": "alt", "invoice_ids": []},
      "nId:1": {"order_date": "2024-03-15", "status": "neu", "invoice_ids": ["R-1"]}
    }
  })");
  auto loaded = DownloadState::load(paths());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->downloaded_invoices(), (DownloadedInvoices{{"R-1", {march_15, "2024/new.pdf"}}}));
  EXPECT_EQ(loaded->discovered_order_invoices(),
            (DiscoveredOrderInvoices{{"nId:1", {march_15, "neu", {"R-1"}}}}));
}

// A file cut short anywhere before its closing brace is no history; the loader must say so
// and never crash, whatever the length.
TEST_F(DownloadStateLoad, AFileCutAtAnyLengthIsMalformedUntilItsLastBrace) {
  const std::size_t complete = valid_file.rfind('}') + 1;
  for (std::size_t length = 0; length <= valid_file.size(); ++length) {
    write_state(valid_file.substr(0, length));
    auto loaded = DownloadState::load(paths());
    if (length < complete) {
      ASSERT_FALSE(loaded.has_value()) << length;
      EXPECT_EQ(loaded.error().kind(), StateError::Kind::Malformed) << length;
    } else {
      ASSERT_TRUE(loaded.has_value()) << length;
    }
  }
}

TEST_F(DownloadStateLoad, TellsAnUnreadableFileFromAnUninspectableOne) {
  // A link to itself cannot be opened, but it can be looked at.
  fs::create_directories(data_dir());
  if (!testing::symlinks_can_be_made(data_dir())) GTEST_SKIP() << testing::no_symlinks_here;
  fs::create_symlink("state.json", state_file());
  auto looping = DownloadState::load(paths());
  ASSERT_FALSE(looping.has_value());
  EXPECT_EQ(looping.error().kind(), StateError::Kind::Read);
  EXPECT_EQ(std::get<std::error_code>(looping.error().cause()), std::errc::too_many_symbolic_link_levels);
  fs::remove(state_file());

  // A file where the data folder should be: neither opening nor looking works.
  fs::remove(data_dir());
  std::ofstream{data_dir()} << "not a folder";
  auto blocked = DownloadState::load(paths());
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error().kind(), StateError::Kind::Inspect);
  EXPECT_EQ(std::get<std::error_code>(blocked.error().cause()), std::errc::not_a_directory);
}

TEST_F(DownloadStateLoad, AFolderNamedLikeTheFileIsMalformed) {
  fs::create_directories(state_file());
  auto loaded = DownloadState::load(paths());
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().kind(), StateError::Kind::Malformed);
  EXPECT_EQ(std::get<std::error_code>(loaded.error().cause()), std::errc::is_a_directory);
}

TEST(StateError, HasAFixedMessagePerKindAndKeepsTheCauseOutOfIt) {
  const StateError error{StateError::Kind::Publish, std::make_error_code(std::errc::no_space_on_device)};
  EXPECT_EQ(error.message(), "Could not publish the download history file.");
  EXPECT_EQ(StateError::kind_name(), "state");
  EXPECT_EQ(std::get<std::error_code>(error.cause()), std::errc::no_space_on_device);
}

}  // namespace
}  // namespace tavrell_downloader::state
