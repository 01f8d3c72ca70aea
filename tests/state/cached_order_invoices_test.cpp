#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/download_state.hpp"

namespace tavrell_downloader::state {
namespace {

using namespace std::chrono;

constexpr calendar::Date march_15{year{2024}, month{3}, day{15}};
constexpr calendar::Date march_16{year{2024}, month{3}, day{16}};

TEST(CachedOrderInvoices, AnswersOnlyWhileDateAndStatusHoldAndEverythingIsDownloaded) {
  const DownloadState state{
      {{"R-1", {march_15, "2024/a.pdf"}}, {"R-2", {march_15, "2024/b.pdf"}}},
      {
          {"nId:1", {march_15, "Versendet", {"R-2", "R-1"}}},
          {"nId:2", {march_15, "Versendet", {}}},
          {"nId:3", {march_15, "Versendet", {"R-1", "R-3"}}},
      }};
  struct Case {
    const char* name;
    std::string key;
    calendar::Date date;
    std::string status;
    std::optional<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      {"usable", "nId:1", march_15, "Versendet", std::vector<std::string>{"R-2", "R-1"}},
      {"status differs in case", "nId:1", march_15, "versendet", std::nullopt},
      {"status with a space", "nId:1", march_15, "Versendet ", std::nullopt},
      {"date differs", "nId:1", march_16, "Versendet", std::nullopt},
      {"no invoices found", "nId:2", march_15, "Versendet", std::nullopt},
      {"one invoice not downloaded", "nId:3", march_15, "Versendet", std::nullopt},
      {"unknown order", "nId:4", march_15, "Versendet", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cached = state.cached_order_invoices(c.key, c.date, c.status);
    ASSERT_EQ(cached.has_value(), c.expected.has_value());
    if (cached) {
      EXPECT_EQ(std::vector<std::string>(cached->begin(), cached->end()), *c.expected);
      // The answer is the stored list itself, not a copy.
      EXPECT_EQ(cached->data(), state.discovered_order_invoices().at(c.key).invoice_ids.data());
    }
  }
}

}  // namespace
}  // namespace tavrell_downloader::state
