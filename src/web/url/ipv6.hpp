#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// The URL Standard's IPv6 parser for the text between the brackets: hex pieces, one "::"
// compression, and an optional dotted IPv4 tail. nullopt on failure.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// Lower-case hex pieces without leading zeros; the first longest run of two or more zero
// pieces becomes "::". No brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace tavrell_downloader::web::url
