#include "discovery/discover.hpp"

#include <string>
#include <unordered_set>

#include "discovery/order_cache_key.hpp"
#include "logging/event.hpp"
#include "logging/vendor_fields.hpp"
#include "vendor/invoices/detail_page.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/orders/list_orders.hpp"

namespace tavrell_downloader::discovery {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::discovery";

using vendor::VendorError;
using vendor::invoices::Invoice;
using vendor::orders::Order;

// A failure to read an order's invoice action: that order is skipped, discovery goes on.
// Everything else (the page could not be fetched, the link was unsafe) stops it.
bool is_order_warning(const VendorError& error) {
  if (error.variant() != VendorError::Variant::OrderInvoiceDiscovery) return false;
  switch (error.cause()->variant()) {
    case VendorError::Variant::MissingInvoiceAction:
    case VendorError::Variant::UnrecognizedInvoiceAction:
    case VendorError::Variant::MalformedInvoiceAction:
    case VendorError::Variant::UnsupportedInvoiceSessionArgument: return true;
    default: return false;
  }
}

// The working state of one discovery run.
class Discovery {
 public:
  Discovery(const vendor::VendorClient& client, const state::DownloadState& state, state::DownloadMode mode)
      : client_(client), state_(state), mode_(mode) {}

  // Finds the invoices of the order at 1-based `position`; an error here stops discovery.
  std::expected<void, VendorError> visit(const Order& order, std::size_t position) {
    const auto key = order_cache_key(order);
    if (key && mode_ == state::DownloadMode::NewOnly) {
      if (const auto cached = state_.cached_order_invoices(*key, order.date, order.status)) {
        ++report_.cached_orders;
        return add_cached(*cached, order);
      }
    }
    return read_detail_page(order, key, position);
  }

  const state::OrderCacheUpdates& updates() const { return updates_; }
  std::vector<DiscoveryWarning>& warnings() { return report_.warnings; }
  DiscoveryReport take_report() { return std::move(report_); }

 private:
  std::expected<void, VendorError> add_cached(std::span<const std::string> ids, const Order& order) {
    for (const auto& id : ids) {
      auto invoice = vendor::invoices::invoice_from_id(client_.base_url(), id, order.date);
      if (!invoice) return std::unexpected(std::move(invoice).error());
      add(std::move(*invoice));
    }
    return {};
  }

  std::expected<void, VendorError> read_detail_page(const Order& order, const std::optional<std::string>& key,
                                                    std::size_t position) {
    auto found = vendor::invoices::discover_order_invoices(client_, order);
    if (!found) {
      if (!is_order_warning(found.error())) return std::unexpected(std::move(found).error());
      if (key) updates_[*key] = std::nullopt;
      warn_about(order, position, found.error());
      report_.warnings.push_back(DiscoveryWarning{std::move(found).error()});
      return {};
    }
    if (key) updates_[*key] = cache_record(order, *found);
    for (auto& invoice : *found) add(std::move(invoice));
    return {};
  }

  // An order without invoices is removed from the cache rather than stored empty.
  static std::optional<state::OrderInvoiceRecord> cache_record(const Order& order, const std::vector<Invoice>& found) {
    if (found.empty()) return std::nullopt;
    state::OrderInvoiceRecord record{order.date, order.status, {}};
    for (const auto& invoice : found) record.invoice_ids.push_back(invoice.id);
    return record;
  }

  static void warn_about(const Order& order, std::size_t position, const VendorError& error) {
    const std::string order_number = logging::vendor_order_number(error).value_or("");
    logging::warn(log_target, "invoice action could not be discovered for an order",
                  {{"order_index", position},
                   {"order_date", logging::display(order.date)},
                   {"order_number", logging::text(order_number)},
                   {"error_kind", logging::text(logging::vendor_error_kind(error))}});
  }

  // The same invoice may be offered by several orders; it is listed where it was first seen.
  void add(Invoice invoice) {
    if (seen_.insert(invoice.id).second) report_.invoices.push_back(std::move(invoice));
  }

  const vendor::VendorClient& client_;
  const state::DownloadState& state_;
  state::DownloadMode mode_;
  DiscoveryReport report_;
  state::OrderCacheUpdates updates_;
  std::unordered_set<std::string> seen_;
};

void log_started(const vendor::orders::DateRange& range, state::DownloadMode mode) {
  logging::info(log_target, "invoice discovery started",
                {{"start", logging::display(range.start)},
                 {"end", logging::display(range.end)},
                 {"mode", logging::display(state::download_mode_name(mode))}});
}

std::expected<DiscoveryReport, DiscoveryError> listing_failed(VendorError error) {
  logging::error(log_target, "order listing failed",
                 {{"error_kind", logging::text(logging::vendor_error_kind(error))},
                  {"http_status", logging::vendor_http_status(error).value_or(0)}});
  return std::unexpected(DiscoveryError{{}, DiscoveryFailure::vendor(std::move(error))});
}

std::expected<DiscoveryReport, DiscoveryError> finish(state::DownloadState& state, const paths::AppPaths& paths,
                                                      Discovery& discovery) {
  if (auto saved = state.persist_order_cache_updates(paths, discovery.updates()); !saved) {
    logging::error(log_target, "invoice-link cache could not be saved",
                   {{"warnings", discovery.warnings().size()}});
    return std::unexpected(DiscoveryError{std::move(discovery.warnings()),
                                          DiscoveryFailure::cache_save(std::move(saved).error())});
  }
  DiscoveryReport report = discovery.take_report();
  logging::info(log_target, "invoice discovery finished",
                {{"invoices", report.invoices.size()},
                 {"cached_orders", report.cached_orders},
                 {"warnings", report.warnings.size()}});
  return report;
}

}  // namespace

std::expected<DiscoveryReport, DiscoveryError> discover(const vendor::VendorClient& client,
                                                        const paths::AppPaths& paths, state::DownloadState& state,
                                                        const vendor::orders::DateRange& range,
                                                        state::DownloadMode mode,
                                                        const DiscoveryEventHandler& on_event) {
  log_started(range, mode);
  on_event(ListingOrders{});
  auto orders = vendor::orders::list_orders(client, range);
  if (!orders) return listing_failed(std::move(orders).error());
  const std::size_t total = orders->size();
  logging::info(log_target, "order listing completed", {{"orders", total}});
  on_event(OrderProgress{0, total});

  Discovery discovery{client, state, mode};
  for (std::size_t index = 0; index < total; ++index) {
    if (auto visited = discovery.visit((*orders)[index], index + 1); !visited) {
      return std::unexpected(fatal_after_updates(state, paths, discovery.updates(),
                                                 std::move(discovery.warnings()), std::move(visited).error()));
    }
    on_event(OrderProgress{index + 1, total});
  }
  return finish(state, paths, discovery);
}

DiscoveryError fatal_after_updates(state::DownloadState& state, const paths::AppPaths& paths,
                                   const state::OrderCacheUpdates& updates, std::vector<DiscoveryWarning> warnings,
                                   VendorError error) {
  const std::string order_number = logging::vendor_order_number(error).value_or("");
  logging::error(log_target, "invoice discovery stopped",
                 {{"error_kind", logging::text(logging::vendor_error_kind(error))},
                  {"http_status", logging::vendor_http_status(error).value_or(0)},
                  {"order_number", logging::text(order_number)},
                  {"warnings", warnings.size()}});
  if (auto saved = state.persist_order_cache_updates(paths, updates); !saved) {
    logging::error(log_target, "invoice-link cache could not be saved after discovery failure");
    return DiscoveryError{std::move(warnings),
                          DiscoveryFailure::vendor_and_cache_save(std::move(error), std::move(saved).error())};
  }
  return DiscoveryError{std::move(warnings), DiscoveryFailure::vendor(std::move(error))};
}

}  // namespace tavrell_downloader::discovery
