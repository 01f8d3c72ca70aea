#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrell_downloader::web::http {

// The reason phrase registered for a status code in the IANA HTTP Status Code Registry, or
// nothing for a code that has none. Codes the registry lists as "(Unused)" (306, 418) have
// no phrase, and neither have codes whose registration is only temporary.
std::optional<std::string_view> reason_phrase(std::uint16_t status);

}  // namespace tavrell_downloader::web::http
