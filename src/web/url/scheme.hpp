#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrell_downloader::web::url {

// The schemes the URL Standard treats specially: they always have a host (file excepted,
// whose host may be empty), a hierarchical path, and backslashes act as slashes.
bool is_special_scheme(std::string_view scheme);

// The port a special scheme uses when none is written; nullopt for file and every
// non-special scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace tavrell_downloader::web::url
