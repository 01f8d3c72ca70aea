#include "vendor/invoices/invoice_action.hpp"

#include "error/try.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tavrell_downloader::vendor::invoices {
namespace {

constexpr std::string_view handler_function = "showRechnung";

std::string_view skip_white_space(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t next = position;
    if (!text::is_white_space(text::decode_next(text, next))) break;
    position = next;
  }
  return text.substr(position);
}

std::string_view trim_white_space(std::string_view text) {
  text = skip_white_space(text);
  // Walk forward remembering where the last non-blank character ended: UTF-8 cannot be
  // decoded backwards safely from an arbitrary byte.
  std::size_t end = 0;
  for (std::size_t position = 0; position < text.size();) {
    if (!text::is_white_space(text::decode_next(text, position))) end = position;
  }
  return text.substr(0, end);
}

// Skips blanks, then requires `token`; returns what follows it.
std::expected<std::string_view, VendorError> expect_token(std::string_view text, char token) {
  text = skip_white_space(text);
  if (text.empty() || text.front() != token) {
    return std::unexpected(VendorError::malformed_invoice_action());
  }
  return text.substr(1);
}

}  // namespace

bool is_valid_invoice_id(std::string_view id) {
  // Bytes that are not UTF-8 would reach the download address as U+FFFD: the address would
  // then name another id, and two such ids the same invoice.
  if (id.empty() || !text::is_valid_utf8(id)) return false;
  for (std::size_t position = 0; position < id.size();) {
    const char32_t c = text::decode_next(id, position);
    if (text::is_control_character(c) || c == U'\\') return false;
  }
  return true;
}

std::expected<QuotedLiteral, VendorError> parse_single_quoted_literal(std::string_view text) {
  if (text.empty() || text.front() != '\'') {
    return std::unexpected(VendorError::malformed_invoice_action());
  }
  const auto closing = text.find('\'', 1);
  if (closing == std::string_view::npos) {
    return std::unexpected(VendorError::malformed_invoice_action());
  }
  return QuotedLiteral{text.substr(1, closing - 1), text.substr(closing + 1)};
}

std::expected<std::string, VendorError> parse_invoice_onclick(std::string_view onclick) {
  auto rest = trim_white_space(onclick);
  if (!rest.starts_with(handler_function)) {
    return std::unexpected(VendorError::unrecognized_invoice_action());
  }
  TRY_ASSIGN(rest, expect_token(rest.substr(handler_function.size()), '('));

  TRY_ASSIGN(const auto id, parse_single_quoted_literal(skip_white_space(rest)));
  if (!is_valid_invoice_id(id.value)) {
    return std::unexpected(VendorError::malformed_invoice_action());
  }
  TRY_ASSIGN(rest, expect_token(id.rest, ','));

  TRY_ASSIGN(const auto session, parse_single_quoted_literal(skip_white_space(rest)));
  if (!session.value.empty()) {
    return std::unexpected(VendorError::unsupported_invoice_session_argument());
  }
  TRY_ASSIGN(rest, expect_token(session.rest, ')'));

  rest = skip_white_space(rest);
  if (!rest.empty() && rest.front() == ';') rest = skip_white_space(rest.substr(1));
  if (!rest.empty()) return std::unexpected(VendorError::malformed_invoice_action());
  return std::string(id.value);
}

}  // namespace tavrell_downloader::vendor::invoices
