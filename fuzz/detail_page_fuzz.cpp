// Any bytes as an order detail page: the reader must answer without crashing, and every
// invoice it returns must pass the same safety check the download applies before a request.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "portal_base_url.hpp"
#include "vendor/invoices/detail_page.hpp"
#include "vendor/invoices/invoice_action.hpp"
#include "vendor/invoices/invoice_url.hpp"

namespace invoices = tavrell_downloader::vendor::invoices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::chrono;
  constexpr year_month_day order_date{year{2024}, March, day{15}};
  const auto found = invoices::parse_invoice_page(std::string_view(reinterpret_cast<const char*>(data), size),
                                                  portal_base_url(), order_date);
  if (!found) return 0;
  for (const auto& invoice : *found) {
    if (!invoices::is_valid_invoice_id(invoice.id) || !invoices::is_safe_invoice_url(invoice, portal_base_url()) ||
        invoice.order_date != order_date) {
      __builtin_trap();
    }
  }
  return 0;
}
