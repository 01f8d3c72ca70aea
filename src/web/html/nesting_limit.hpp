#pragma once

#include <cstddef>
#include <string_view>

namespace tavrell_downloader::web::html {

// The deepest element nesting a page may open before the rest of it is dropped. No page a
// person reads comes near it; a page far deeper is hostile, and the HTML parser's tree
// builder scans its stack of open elements for many tags, so its work grows with the
// square of the depth.
inline constexpr std::size_t max_nesting_depth = 2048;

// The length of the longest prefix of `html` that opens at most `max_nesting_depth`
// elements at once, estimated by a linear scan of its tags. The estimate never falls
// below the depth the parser builds for misnested markup: an end tag only closes what it
// certainly closes.
std::size_t nesting_limited_length(std::string_view html);

}  // namespace tavrell_downloader::web::html
