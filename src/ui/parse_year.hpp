#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tavrell_downloader::ui {

// A calendar year typed by the user: surrounding white space is ignored, an optional sign
// and decimal digits are read as a signed 32-bit number, and the year must lie from 1
// through `max_year`. Otherwise the message to show below the prompt.
std::expected<std::int32_t, std::string> parse_year(std::string_view text, std::int32_t max_year);

}  // namespace tavrell_downloader::ui
