#include "vendor/orders/list_orders.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "error/try.hpp"
#include "logging/event.hpp"
#include "vendor/orders/overview_page.hpp"
#include "web/http/request.hpp"

namespace tavrell_downloader::vendor::orders {
namespace {

constexpr std::string_view log_target = "tavrell_downloader::vendor::orders";

constexpr std::string_view page_size_parameter = "limit";
constexpr std::string_view page_size_pair = "limit=50";

// Far beyond any customer's history (a thousand pages of 50), yet a portal that keeps handing
// out new pages, or pages of endless rows, cannot make the listing grow without end.
constexpr std::size_t max_overview_pages = 1000;
constexpr std::size_t max_listed_orders = 50'000;

std::expected<void, VendorError> check_listing_limits(std::size_t pages, std::size_t orders) {
  if (pages <= max_overview_pages && orders <= max_listed_orders) return {};
  logging::error(log_target, "order listing is larger than the limit",
                 {{"pages", pages},
                  {"orders", orders},
                  {"limit_pages", max_overview_pages},
                  {"limit_orders", max_listed_orders}});
  return std::unexpected(VendorError::pagination_loop());
}

// The overview must be newest first across all pages; `previous` carries over between them.
std::expected<void, VendorError> check_newest_first(const std::vector<Order>& orders,
                                                    std::optional<calendar::Date>& previous) {
  for (const auto& order : orders) {
    if (previous && order.date > *previous) {
      return std::unexpected(VendorError::unexpected_order_sequence());
    }
    previous = order.date;
  }
  return {};
}

std::expected<OrderPage, VendorError> read_page(const VendorClient& client, const web::url::Url& url) {
  TRY_ASSIGN(auto response, client.send_request(web::http::Request{.url = url}));
  TRY_ASSIGN(const auto html, client.read_html(std::move(response)));
  return parse_order_page(html, url, client.base_url());
}

}  // namespace

void set_orders_per_page(web::url::Url& url) {
  const std::string_view query = url.query().value_or("");
  std::string kept;
  std::size_t start = 0;
  while (start <= query.size()) {
    const auto end = std::min(query.find('&', start), query.size());
    const auto part = query.substr(start, end - start);
    if (part.substr(0, part.find('=')) != page_size_parameter) {
      kept.append(part).push_back('&');
    }
    start = end + 1;
  }
  // An empty query splits into one empty part, which is no part at all.
  if (query.empty()) kept.clear();
  url.set_query(kept + std::string(page_size_pair));
}

std::expected<std::vector<Order>, VendorError> list_orders(const VendorClient& client,
                                                           const DateRange& range) {
  if (range.end < range.start) return std::unexpected(VendorError::invalid_date_range());

  auto page_url = web::url::Url::parse(overview_path, &client.base_url()).value();
  set_orders_per_page(page_url);
  std::set<std::string> visited{page_url.href()};
  std::optional<calendar::Date> previous_date;
  std::vector<Order> result;

  while (true) {
    TRY_ASSIGN(auto page, read_page(client, page_url));
    TRY(check_newest_first(page.orders, previous_date));
    const bool reaches_past_start = std::ranges::any_of(
        page.orders, [&](const Order& order) { return order.date < range.start; });
    std::ranges::copy_if(std::move(page.orders), std::back_inserter(result),
                         [&](const Order& order) { return range.contains(order.date); });
    // Checked before the listing may end, so that its last page cannot carry it past the limit.
    TRY(check_listing_limits(visited.size(), result.size()));
    // The overview is newest first: once a page reaches past the start, later pages are older.
    if (reaches_past_start || !page.next) return result;

    page_url = std::move(*page.next);
    set_orders_per_page(page_url);
    if (!visited.insert(page_url.href()).second) {
      return std::unexpected(VendorError::pagination_loop());
    }
    // Before the next page is read, so that no page past the limit is asked for.
    TRY(check_listing_limits(visited.size(), result.size()));
  }
}

}  // namespace tavrell_downloader::vendor::orders
