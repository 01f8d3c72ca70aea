#include <gtest/gtest.h>

#include <string>

#include "state/download_state.hpp"
#include "state_test_support.hpp"
#include "text/path_text.hpp"

namespace tavrell_downloader::state {
namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

constexpr calendar::Date march_15{year{2024}, month{3}, day{15}};
constexpr calendar::Date new_years_eve{year{2023}, month{12}, day{31}};

// Every feature of the layout at once: both maps in byte order of their keys (a quote sorts
// before a hyphen), non-ASCII text written as UTF-8, escapes, an empty invoice list.
constexpr std::string_view golden_file = R"({
  "downloaded_invoices": {
    "R\"2\\\tx": {
      "order_date": "2023-12-31",
      "relative_path": "2023/2023-12-31_invoice-~52~222~5C~09x.pdf"
    },
    "R-1": {
      "order_date": "2024-03-15",
      "relative_path": "2024/2024-03-15_123456-1.pdf"
    },
    "Rechnung-ä€😀": {
      "order_date": "2024-03-15",
      "relative_path": "2024/Überweisung ä.pdf"
    }
  },
  "discovered_order_invoices": {
    "nId:17": {
      "order_date": "2024-03-15",
      "status": "Versendet – bezahlt",
      "invoice_ids": [
        "R-1",
        "Rechnung-ä€😀"
      ]
    },
    "nId:18": {
      "order_date": "2023-12-31",
      "status": "",
      "invoice_ids": []
    }
  }
}
)";

DownloadState golden_state() {
  return DownloadState{
      {
          {"R-1", {march_15, "2024/2024-03-15_123456-1.pdf"}},
          {"R\"2\\\tx", {new_years_eve, "2023/2023-12-31_invoice-~52~222~5C~09x.pdf"}},
          {"Rechnung-\u00e4\u20ac\U0001F600", {march_15, text::path_from_text("2024/\u00dcberweisung \u00e4.pdf")}},
      },
      {
          {"nId:17", {march_15, "Versendet \u2013 bezahlt", {"R-1", "Rechnung-\u00e4\u20ac\U0001F600"}}},
          {"nId:18", {new_years_eve, "", {}}},
      }};
}

class DownloadStateFile : public StateFileTest {};

TEST_F(DownloadStateFile, IsWrittenInTheFixedLayout) {
  // Writing the golden state through a mutation: start from it without the last entry.
  DownloadState state = golden_state();
  auto downloads = state.downloaded_invoices();
  const auto last = *downloads.rbegin();
  downloads.erase(last.first);
  state = DownloadState{downloads, state.discovered_order_invoices()};

  ASSERT_TRUE(state.record_downloaded(paths(), last.first, last.second).has_value());
  EXPECT_EQ(read_state(), with_system_separators(golden_file));
  EXPECT_EQ(state, golden_state());
}

TEST_F(DownloadStateFile, LoadSaveLoadIsTheIdentity) {
  write_state(golden_file);
  auto loaded = DownloadState::load(paths());
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message();
  EXPECT_EQ(*loaded, golden_state());

  // A removal of an absent key changes nothing, so force a save with a real change and undo it.
  ASSERT_TRUE(loaded->persist_order_cache_updates(paths(), {{"nId:99", OrderInvoiceRecord{march_15, "x", {}}}}));
  ASSERT_TRUE(loaded->persist_order_cache_updates(paths(), {{"nId:99", std::nullopt}}));
  EXPECT_EQ(read_state(), with_system_separators(golden_file));
  auto reloaded = DownloadState::load(paths());
  ASSERT_TRUE(reloaded.has_value());
  EXPECT_EQ(*reloaded, *loaded);
}

TEST_F(DownloadStateFile, AMissingFileIsAnEmptyHistoryAndNothingIsCreated) {
  auto loaded = DownloadState::load(paths());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, DownloadState{});
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(DownloadStateFile, FirstRecordCreatesTheFolderAndTheFile) {
  DownloadState state;
  ASSERT_TRUE(state.record_downloaded(paths(), "R-1", {march_15, "2024/a.pdf"}).has_value());
  EXPECT_EQ(read_state(), with_system_separators(R"({
  "downloaded_invoices": {
    "R-1": {
      "order_date": "2024-03-15",
      "relative_path": "2024/a.pdf"
    }
  }
}
)"));
  EXPECT_EQ(data_dir_entries(), std::vector<std::string>{"state.json"});
}

TEST_F(DownloadStateFile, RecordingTheSameIdTwiceKeepsTheLaterRecord) {
  DownloadState state;
  ASSERT_TRUE(state.record_downloaded(paths(), "R-1", {march_15, "2024/a.pdf"}).has_value());
  ASSERT_TRUE(state.record_downloaded(paths(), "R-1", {new_years_eve, "2023/b.pdf"}).has_value());
  ASSERT_NE(state.record("R-1"), nullptr);
  EXPECT_EQ(*state.record("R-1"), (DownloadRecord{new_years_eve, "2023/b.pdf"}));
  EXPECT_EQ(state.record("R-2"), nullptr);
  EXPECT_EQ(DownloadState::load(paths()).value(), state);
}

TEST_F(DownloadStateFile, ClearLeavesOnlyAnEmptyDownloadMap) {
  write_state(golden_file);
  auto state = DownloadState::load(paths()).value();
  ASSERT_TRUE(state.clear(paths()).has_value());
  EXPECT_EQ(state, DownloadState{});
  EXPECT_EQ(read_state(), "{\n  \"downloaded_invoices\": {}\n}\n");
}

TEST_F(DownloadStateFile, AHistoryWithoutCacheIsSavedWithoutTheCacheMember) {
  write_state(R"({"downloaded_invoices":{"R-1":{"relative_path":"2024/a.pdf","order_date":"2024-03-15"}}})");
  auto state = DownloadState::load(paths()).value();
  EXPECT_TRUE(state.discovered_order_invoices().empty());
  ASSERT_TRUE(state.record_downloaded(paths(), "R-2", {march_15, "2024/b.pdf"}).has_value());
  EXPECT_EQ(read_state().find("discovered_order_invoices"), std::string::npos);
}

TEST_F(DownloadStateFile, CacheUpdatesStoreAndRemoveEntries) {
  write_state(golden_file);
  auto state = DownloadState::load(paths()).value();
  const OrderInvoiceRecord fresh{march_15, "Neu", {"R-9"}};
  ASSERT_TRUE(state.persist_order_cache_updates(paths(), {{"nId:17", std::nullopt}, {"nId:20", fresh}}));

  DiscoveredOrderInvoices expected{{"nId:18", golden_state().discovered_order_invoices().at("nId:18")},
                                   {"nId:20", fresh}};
  EXPECT_EQ(state.discovered_order_invoices(), expected);
  EXPECT_EQ(DownloadState::load(paths()).value(), state);
}

TEST_F(DownloadStateFile, CacheUpdatesThatChangeNothingWriteNothing) {
  write_state(golden_file);
  auto state = DownloadState::load(paths()).value();
  backdate_state_file();
  const auto before = identity();
  const auto& stored = state.discovered_order_invoices();
  const OrderCacheUpdates no_ops[] = {
      {},
      {{"nId:1", std::nullopt}, {"nId:99", std::nullopt}},
      {{"nId:17", stored.at("nId:17")}, {"nId:18", stored.at("nId:18")}},
  };
  for (const auto& updates : no_ops) {
    ASSERT_TRUE(state.persist_order_cache_updates(paths(), updates).has_value());
    EXPECT_EQ(identity(), before);
    EXPECT_EQ(read_state(), golden_file);
  }
}

TEST_F(DownloadStateFile, CacheUpdatesThatChangeNothingCreateNoFile) {
  DownloadState state;
  ASSERT_TRUE(state.persist_order_cache_updates(paths(), {{"nId:1", std::nullopt}}).has_value());
  EXPECT_FALSE(fs::exists(data_dir()));
}

}  // namespace
}  // namespace tavrell_downloader::state
