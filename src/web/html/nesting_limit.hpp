#pragma once

#include <cstddef>
#include <string_view>

namespace tavrell_downloader::web::html {

// The deepest element nesting a page may open before the rest of it is dropped. The HTML
// parser's tree builder scans its stack of open elements for many tags, so its work grows
// with the page's length times its depth. No page a person reads comes near this depth,
// the same bound Chromium's parser puts on nesting.
inline constexpr std::size_t max_nesting_depth = 512;

// The length of the longest prefix of `html` that opens at most `max_nesting_depth`
// elements at once, estimated by a linear scan of its tags. The estimate leans deep: an end
// tag only closes what the parser certainly closes too, so that misnested markup does not
// hide depth from it.
std::size_t nesting_limited_length(std::string_view html);

}  // namespace tavrell_downloader::web::html
