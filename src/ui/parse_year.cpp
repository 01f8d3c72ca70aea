#include "ui/parse_year.hpp"

#include <charconv>

#include <fmt/format.h>
#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace tavrell_downloader::ui {
namespace {

constexpr std::string_view not_a_number = "Enter a calendar year as a number.";

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!u_isUWhiteSpace(static_cast<UChar32>(text::decode_next(text, next)))) break;
    start = next;
  }
  std::size_t end = start;
  std::size_t content_end = start;
  while (end < text.size()) {
    if (!u_isUWhiteSpace(static_cast<UChar32>(text::decode_next(text, end)))) content_end = end;
  }
  return text.substr(start, content_end - start);
}

}  // namespace

std::expected<std::int32_t, std::string> parse_year(std::string_view text, std::int32_t max_year) {
  std::string_view number = trim_white_space(text);
  // from_chars takes a minus sign but not a plus sign; the digits must follow the sign.
  const bool plus = number.starts_with('+');
  if (plus) number.remove_prefix(1);
  const std::string_view digits = !plus && number.starts_with('-') ? number.substr(1) : number;
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
    return std::unexpected(std::string(not_a_number));
  }
  std::int32_t year = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), year);
  if (error != std::errc{} || end != number.data() + number.size()) {
    return std::unexpected(std::string(not_a_number));
  }
  if (year < 1 || year > max_year) {
    return std::unexpected(fmt::format("Enter a year from 1 through {}.", max_year));
  }
  return year;
}

}  // namespace tavrell_downloader::ui
