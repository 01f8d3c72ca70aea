// Any bytes as an order overview page: the reader must answer without crashing, and every
// link it hands on must stay on the portal where the request code expects it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "portal_base_url.hpp"
#include "vendor/invoices/invoice_url.hpp"
#include "vendor/orders/overview_page.hpp"
#include "vendor/orders/same_origin.hpp"

namespace {

using tavrell_downloader::web::url::Url;
namespace orders = tavrell_downloader::vendor::orders;

const Url& page_url() {
  static const Url url = *Url::parse("/konto_tracking.htm?limit=50&page=2", &portal_base_url());
  return url;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const auto page = orders::parse_order_page(html, page_url(), portal_base_url());
  if (!page) return 0;
  for (const auto& order : page->orders) {
    if (!orders::is_same_origin_url(order.detail_url, portal_base_url()) ||
        order.detail_url.pathname() != tavrell_downloader::vendor::invoices::detail_page_path) {
      __builtin_trap();
    }
  }
  if (page->next && (!orders::is_same_origin_url(*page->next, portal_base_url()) ||
                     page->next->pathname() != orders::overview_path || page->next->fragment())) {
    __builtin_trap();
  }
  return 0;
}
