#include "discovery/order_cache_key.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavrell_downloader::discovery {
namespace {

vendor::orders::Order order_linked_to(std::string_view address) {
  return {"2024-1", "A-1", {}, std::nullopt, "Versendet", web::url::Url::parse(address).value()};
}

TEST(OrderCacheKey, IsTheOneNonEmptyPrintableNIdOfTheDetailLink) {
  struct Case {
    std::string query;
    std::optional<std::string> key;
  };
  const Case cases[] = {
      {"nId=42", "nId:42"},
      {"a=1&nId=42", "nId:42"},
      {"nId=4%202&x", "nId:4 2"},
      {"nId=a+b", "nId:a b"},
      {"nId=%C3%A4", "nId:\u00e4"},
      {"nId=%FF", "nId:\uFFFD"},
      {"", std::nullopt},
      {"a=1", std::nullopt},
      {"nid=42", std::nullopt},
      {"NID=42", std::nullopt},
      {"nId=", std::nullopt},
      {"nId", std::nullopt},
      {"nId=4%0A2", std::nullopt},
      {"nId=%C2%85", std::nullopt},
      {"nId=%7F", std::nullopt},
      {"nId=42&nId=42", std::nullopt},
      {"nId=42&nId=", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto order = order_linked_to("https://www.tavrell.de/konto_tracking_detail.htm?" + c.query);
    EXPECT_EQ(order_cache_key(order), c.key) << c.query;
  }
}

TEST(OrderCacheKey, AnOrderWithoutAQueryHasNoKey) {
  EXPECT_EQ(order_cache_key(order_linked_to("https://www.tavrell.de/konto_tracking_detail.htm")), std::nullopt);
}

}  // namespace
}  // namespace tavrell_downloader::discovery
