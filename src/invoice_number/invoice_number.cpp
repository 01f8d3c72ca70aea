#include "invoice_number/invoice_number.hpp"

#include <algorithm>

namespace tavrell_downloader::invoice_number {
namespace {

bool is_ascii_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_valid(std::string_view text) {
  const auto hyphen = text.find('-');
  if (hyphen == std::string_view::npos) return false;
  return is_ascii_digits(text.substr(0, hyphen)) && is_ascii_digits(text.substr(hyphen + 1));
}

}  // namespace tavrell_downloader::invoice_number
