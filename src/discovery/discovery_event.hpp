#pragma once

#include <cstddef>
#include <functional>
#include <variant>

namespace tavrell_downloader::discovery {

// Sent once, before the orders are listed.
struct ListingOrders {
  friend bool operator==(const ListingOrders&, const ListingOrders&) = default;
};

// Sent with `completed` 0 once the orders are listed, then after each order handled.
struct OrderProgress {
  std::size_t completed = 0;
  std::size_t total = 0;

  friend bool operator==(const OrderProgress&, const OrderProgress&) = default;
};

using DiscoveryEvent = std::variant<ListingOrders, OrderProgress>;

// Called synchronously from inside discovery, between portal requests.
using DiscoveryEventHandler = std::function<void(DiscoveryEvent)>;

}  // namespace tavrell_downloader::discovery
