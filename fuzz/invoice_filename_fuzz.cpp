// Each line of the input is one Content-Disposition field of an invoice response: whatever
// number is read from them must be a real invoice number, never a guess.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "invoice_number/invoice_number.hpp"
#include "vendor/invoices/invoice_filename.hpp"
#include "web/http/header_fields.hpp"

namespace {

using namespace tavrell_downloader::web::http;

HeaderFields content_disposition_fields(std::string_view input) {
  std::vector<HeaderField> fields;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    fields.push_back({"Content-Disposition", std::string(input.substr(start, end - start))});
    start = end + 1;
  }
  return HeaderFields{std::move(fields)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace invoices = tavrell_downloader::vendor::invoices;
  const auto number = invoices::invoice_number_from_headers(
      content_disposition_fields(std::string_view(reinterpret_cast<const char*>(data), size)));
  if (number && !tavrell_downloader::invoice_number::is_valid(*number)) __builtin_trap();
  return 0;
}
