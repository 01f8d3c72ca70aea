#pragma once

#include <cstddef>
#include <vector>

#include "discovery/discovery_error.hpp"
#include "vendor/invoices/invoice.hpp"

namespace tavrell_downloader::discovery {

// Everything a complete discovery found.
struct DiscoveryReport {
  // Each invoice id once, where it was first found: orders in listing order, invoices in
  // page (or cached) order.
  std::vector<vendor::invoices::Invoice> invoices;
  // One per order whose invoice action could not be read, in order.
  std::vector<DiscoveryWarning> warnings;
  // Orders answered from the cache instead of their detail page.
  std::size_t cached_orders = 0;
};

}  // namespace tavrell_downloader::discovery
