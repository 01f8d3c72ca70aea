#pragma once

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calendar/date.hpp"
#include "paths/app_paths.hpp"
#include "state/download_record.hpp"
#include "state/state_error.hpp"

namespace tavrell_downloader::state {

// Keyed by invoice id.
using DownloadedInvoices = std::map<std::string, DownloadRecord, std::less<>>;
// Keyed by order cache key.
using DiscoveredOrderInvoices = std::map<std::string, OrderInvoiceRecord, std::less<>>;
// A record to store under a key, or nothing to remove the key.
using OrderCacheUpdates = std::map<std::string, std::optional<OrderInvoiceRecord>, std::less<>>;

// The download history: which invoices were saved where, and what each order's detail page
// offered. Every change is saved to "state.json" at once, and the value in memory changes
// only after the save succeeded, so memory and file never disagree.
class DownloadState {
 public:
  DownloadState() = default;
  DownloadState(DownloadedInvoices downloaded, DiscoveredOrderInvoices discovered)
      : downloaded_invoices_(std::move(downloaded)), discovered_order_invoices_(std::move(discovered)) {}

  // A missing file is an empty history; nothing is ever written here.
  [[nodiscard]] static std::expected<DownloadState, StateError> load(const paths::AppPaths& paths);

  // Writes the value as it is. The mutations below call it for the value they commit.
  [[nodiscard]] std::expected<void, StateError> save(const paths::AppPaths& paths) const;

  [[nodiscard]] std::expected<void, StateError> clear(const paths::AppPaths& paths);
  [[nodiscard]] std::expected<void, StateError> record_downloaded(const paths::AppPaths& paths,
                                                                  const std::string& invoice_id,
                                                                  DownloadRecord record);
  // Applies the updates in key order and saves, unless nothing would change.
  [[nodiscard]] std::expected<void, StateError> persist_order_cache_updates(const paths::AppPaths& paths,
                                                                            const OrderCacheUpdates& updates);

  // nullptr when the invoice was never recorded.
  const DownloadRecord* record(std::string_view invoice_id) const;
  bool is_downloaded(std::string_view invoice_id) const;
  // Whether the file at `relative_path` may be replaced by a new copy of `invoice_id`: the
  // history records this invoice there, or no invoice at all (a file saved before there was
  // a history, or before it was cleared). A file another invoice is recorded at is that
  // invoice's, even when both got the same name.
  bool may_replace(const std::filesystem::path& relative_path, std::string_view invoice_id) const;

  // The invoice ids found on the order's detail page, when they may stand in for reading the
  // page again: same date, same status to the byte, at least one invoice, and every one of
  // them downloaded. Nothing otherwise.
  std::optional<std::span<const std::string>> cached_order_invoices(std::string_view cache_key,
                                                                    calendar::Date order_date,
                                                                    std::string_view status) const;

  const DownloadedInvoices& downloaded_invoices() const { return downloaded_invoices_; }
  const DiscoveredOrderInvoices& discovered_order_invoices() const { return discovered_order_invoices_; }

  friend bool operator==(const DownloadState&, const DownloadState&) = default;

 private:
  // Saves `next` and, only if that worked, makes it the value in memory.
  [[nodiscard]] std::expected<void, StateError> commit(const paths::AppPaths& paths, DownloadState next);

  DownloadedInvoices downloaded_invoices_;
  DiscoveredOrderInvoices discovered_order_invoices_;
};

}  // namespace tavrell_downloader::state
