#pragma once

#include <cstddef>
#include <string_view>

// How many terminal cells a text takes, as terminals count them: East Asian wide and
// fullwidth characters take two, combining marks and other zero-width characters none.
namespace tavrell_downloader::text {

int display_width(char32_t c);

// The sum over the text's scalar values; ill-formed UTF-8 counts as U+FFFD.
std::size_t display_width(std::string_view text);

}  // namespace tavrell_downloader::text
