#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrell_downloader::web::url {

// UTS #46 ToASCII as the URL Standard's "domain to ASCII" runs it for URL parsing
// (non-transitional, CheckBidi and CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules and
// VerifyDnsLength off): "Bücher.Example" gives "xn--bcher-kva.example". nullopt when the
// domain has a disallowed character, a bad label or maps to nothing. `domain` is UTF-8.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace tavrell_downloader::web::url
