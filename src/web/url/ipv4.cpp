#include "web/url/ipv4.hpp"

#include <array>
#include <cstddef>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::url {
namespace {

// Parts beyond this are failures anyway; saturating here keeps hostile digit runs from
// overflowing while still telling "too large" apart from every valid value.
constexpr std::uint64_t saturated = std::uint64_t{1} << 40;

std::optional<unsigned> digit_in_radix(char c, unsigned radix) {
  const auto value = hex_digit_value(c);
  if (!value || *value >= radix) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  unsigned radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    radix = 16;
  } else if (part.size() >= 2 && part[0] == '0') {
    part.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const auto digit = digit_in_radix(c, radix);
    if (!digit) return std::nullopt;
    value = value >= saturated ? saturated : value * radix + *digit;
  }
  return value;
}

// Drops one trailing empty label, as both the parser and the "ends in a number" check do.
std::string_view without_trailing_dot(std::string_view host) {
  if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
  return host;
}

std::string_view last_label(std::string_view host) {
  const std::size_t dot = host.rfind('.');
  return dot == std::string_view::npos ? host : host.substr(dot + 1);
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

}  // namespace

bool ends_in_a_number(std::string_view host) {
  if (host.empty() || host == ".") return false;
  const std::string_view last = last_label(without_trailing_dot(host));
  if (!last.empty() && all_digits(last)) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view host) {
  host = without_trailing_dot(host);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    const std::string_view part =
        host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    if (count == numbers.size()) return std::nullopt;
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift != 0) out += '.';
  }
  return out;
}

}  // namespace tavrell_downloader::web::url
