#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

// True when the last dot-separated label of an ASCII host (one trailing dot ignored) is a
// number: all digits, or a hex/octal form such as "0x7f". Such a host must be a valid IPv4
// address or the URL fails, so "1.2.3.4.5" can never pass as a domain name.
bool ends_in_a_number(std::string_view host);

// The URL Standard's IPv4 parser: one to four parts, each decimal, "0x" hex or "0" octal,
// the last part filling the remaining bytes ("127.1" is 127.0.0.1). nullopt on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view host);

std::string serialize_ipv4(std::uint32_t address);

}  // namespace tavrell_downloader::web::url
