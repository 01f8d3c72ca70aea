#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "vendor/vendor_error.hpp"

namespace tavrell_downloader::vendor::invoices {

struct QuotedLiteral {
  std::string_view value;  // the text between the quotes
  std::string_view rest;   // everything after the closing quote
};

// "'…'" without escapes: the text up to the next single quote.
std::expected<QuotedLiteral, VendorError> parse_single_quoted_literal(std::string_view text);

// The invoice id in a click handler of the exact form showRechnung('<id>', ''), with optional
// white space between tokens and one optional trailing semicolon. Anything else is refused:
// the handler is script text from the portal and is never interpreted beyond this grammar.
std::expected<std::string, VendorError> parse_invoice_onclick(std::string_view onclick);

// Non-empty UTF-8 text without control characters and backslashes.
bool is_valid_invoice_id(std::string_view id);

}  // namespace tavrell_downloader::vendor::invoices
