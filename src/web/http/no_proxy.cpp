#include "web/http/no_proxy.hpp"

#include "web/ascii.hpp"
#include "web/http/list_entries.hpp"
#include "web/url/ipv4.hpp"
#include "web/url/ipv6.hpp"

#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrell_downloader::web::http {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string_view> entries(std::string_view list) {
  return list_entries(list, [](char c) { return c == ',' || is_blank(c); });
}

std::string_view without_trailing_dot(std::string_view name) {
  if (name.ends_with('.')) name.remove_suffix(1);
  return name;
}

bool name_matches(std::string_view entry, std::string_view host) {
  entry = without_trailing_dot(entry);
  if (entry.starts_with('.')) entry.remove_prefix(1);
  host = without_trailing_dot(host);
  if (entry.empty() || entry.size() > host.size()) return false;
  if (entry.size() == host.size()) return ascii_equal_ignoring_case(entry, host);
  return host[host.size() - entry.size() - 1] == '.' &&
         ascii_equal_ignoring_case(entry, host.substr(host.size() - entry.size()));
}

// An address as a sequence of bytes, so that IPv4 and IPv6 prefixes compare alike.
using AddressBytes = std::vector<std::uint8_t>;

// Only the plain dotted form counts as an IPv4 entry, as inet_pton reads it: "127.1" is a
// name here, not an address.
std::optional<AddressBytes> ipv4_bytes(std::string_view text) {
  const auto address = url::parse_ipv4(text);
  if (!address || url::serialize_ipv4(*address) != text) return std::nullopt;
  return AddressBytes{static_cast<std::uint8_t>(*address >> 24), static_cast<std::uint8_t>(*address >> 16),
                      static_cast<std::uint8_t>(*address >> 8), static_cast<std::uint8_t>(*address)};
}

std::optional<AddressBytes> ipv6_bytes(std::string_view text) {
  const auto address = url::parse_ipv6(text);
  if (!address) return std::nullopt;
  AddressBytes bytes;
  for (const auto piece : *address) {
    bytes.push_back(static_cast<std::uint8_t>(piece >> 8));
    bytes.push_back(static_cast<std::uint8_t>(piece));
  }
  return bytes;
}

bool prefix_equal(const AddressBytes& a, const AddressBytes& b, std::size_t bits) {
  for (std::size_t bit = 0; bit < bits; ++bit) {
    const auto mask = static_cast<std::uint8_t>(0x80U >> (bit % 8));
    if ((a[bit / 8] & mask) != (b[bit / 8] & mask)) return false;
  }
  return true;
}

bool address_matches(std::string_view entry, const AddressBytes& host, bool ipv6) {
  std::string_view address_text = entry;
  std::optional<std::size_t> bits;
  if (const auto slash = entry.find('/'); slash != std::string_view::npos) {
    address_text = entry.substr(0, slash);
    const auto bits_text = entry.substr(slash + 1);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(bits_text.data(), bits_text.data() + bits_text.size(), value);
    if (error != std::errc{} || end != bits_text.data() + bits_text.size()) return false;
    bits = value;
  }
  const auto address = ipv6 ? ipv6_bytes(address_text) : ipv4_bytes(address_text);
  const std::size_t all_bits = host.size() * 8;
  // No prefix length, or zero, compares the whole address.
  const std::size_t compared = bits.value_or(0) == 0 ? all_bits : *bits;
  return address && compared <= all_bits && prefix_equal(*address, host, compared);
}

}  // namespace

bool no_proxy_exempts(std::string_view no_proxy, std::string_view host) {
  if (no_proxy == "*") return true;
  const bool ipv6 = host.starts_with('[') && host.ends_with(']');
  const auto address = ipv6 ? ipv6_bytes(host.substr(1, host.size() - 2)) : ipv4_bytes(host);
  for (const auto entry : entries(no_proxy)) {
    const bool matches = address ? address_matches(entry, *address, ipv6) : name_matches(entry, host);
    if (matches) return true;
  }
  return false;
}

}  // namespace tavrell_downloader::web::http
