#include "web/url/host.hpp"

#include "text/utf8.hpp"
#include "web/url/idna.hpp"
#include "web/url/ipv4.hpp"
#include "web/url/ipv6.hpp"
#include "web/url/percent_encoding.hpp"

namespace tavrell_downloader::web::url {
namespace {

constexpr std::string_view forbidden_host_code_points{"\0\t\n\r #/:<>?@[\\]^|", 17};

bool is_forbidden_host_code_point(char c) {
  return forbidden_host_code_points.find(c) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

std::unexpected<UrlError> invalid_host() {
  return std::unexpected(UrlError(UrlError::Kind::InvalidHost));
}

std::expected<std::string, UrlError> parse_bracketed_ipv6(std::string_view input) {
  if (input.size() < 2 || input.back() != ']') return invalid_host();
  const auto address = parse_ipv6(input.substr(1, input.size() - 2));
  if (!address) return invalid_host();
  return "[" + serialize_ipv6(*address) + "]";
}

std::expected<std::string, UrlError> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_code_point(c)) return invalid_host();
  }
  std::string out;
  append_percent_encoded(out, input, PercentEncodeSet::C0Control);
  return out;
}

std::expected<std::string, UrlError> parse_domain(std::string_view input) {
  // Percent-decoding can produce ill-formed UTF-8; it reads as U+FFFD, which IDNA rejects.
  const std::string domain = text::to_valid_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return invalid_host();
  for (char c : *ascii) {
    if (is_forbidden_domain_code_point(c)) return invalid_host();
  }
  if (!ends_in_a_number(*ascii)) return std::move(*ascii);
  const auto ipv4 = parse_ipv4(*ascii);
  if (!ipv4) return invalid_host();
  return serialize_ipv4(*ipv4);
}

}  // namespace

std::expected<std::string, UrlError> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') return parse_bracketed_ipv6(input);
  if (is_opaque) return parse_opaque_host(input);
  return parse_domain(input);
}

}  // namespace tavrell_downloader::web::url
