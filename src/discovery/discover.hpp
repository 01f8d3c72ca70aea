#pragma once

#include <expected>
#include <vector>

#include "discovery/discovery_error.hpp"
#include "discovery/discovery_event.hpp"
#include "discovery/discovery_report.hpp"
#include "paths/app_paths.hpp"
#include "state/download_mode.hpp"
#include "state/download_state.hpp"
#include "vendor/orders/date_range.hpp"
#include "vendor/vendor_client.hpp"
#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::discovery {

// Lists the orders of `range` and finds each order's invoices, from the per-order cache in
// the history where NewOnly allows it, otherwise from the order's detail page. An order
// whose invoice action cannot be read becomes a warning; any other failure stops discovery.
// What was learned about the orders is saved to the cache in one write, at the end or at the
// stop.
std::expected<DiscoveryReport, DiscoveryError> discover(const vendor::VendorClient& client,
                                                        const paths::AppPaths& paths, state::DownloadState& state,
                                                        const vendor::orders::DateRange& range,
                                                        state::DownloadMode mode,
                                                        const DiscoveryEventHandler& on_event);

// Ends a discovery stopped by `error`: logs the stop, saves the cache updates gathered so far
// and returns the failure with the warnings gathered so far.
DiscoveryError fatal_after_updates(state::DownloadState& state, const paths::AppPaths& paths,
                                   const state::OrderCacheUpdates& updates, std::vector<DiscoveryWarning> warnings,
                                   vendor::VendorError error);

}  // namespace tavrell_downloader::discovery
