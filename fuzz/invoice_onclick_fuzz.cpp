// Any text as an invoice button's click handler: an id the parser accepts must be one the
// rest of the program accepts too, down to a download address on the portal.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "portal_base_url.hpp"
#include "vendor/invoices/invoice_action.hpp"
#include "vendor/invoices/invoice_url.hpp"

namespace invoices = tavrell_downloader::vendor::invoices;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto id = invoices::parse_invoice_onclick(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!id) return 0;
  if (!invoices::is_valid_invoice_id(*id)) __builtin_trap();
  const auto url = invoices::invoice_url(portal_base_url(), *id);
  if (!url || !invoices::is_safe_invoice_download_url(*url, *id, portal_base_url())) __builtin_trap();
  return 0;
}
