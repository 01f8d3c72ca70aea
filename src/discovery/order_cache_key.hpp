#pragma once

#include <optional>
#include <string>

#include "vendor/orders/order.hpp"

namespace tavrell_downloader::discovery {

// "nId:" and the order's "nId" from its detail link: the one query parameter that names the
// order. Nothing when the link has no such parameter, an empty one, one with a control
// character, or more than one, since such an order cannot be told apart safely and is then
// never cached.
std::optional<std::string> order_cache_key(const vendor::orders::Order& order);

}  // namespace tavrell_downloader::discovery
