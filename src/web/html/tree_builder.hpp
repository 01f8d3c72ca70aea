#pragma once

#include <string_view>

#include "web/html/dom.hpp"

namespace tavrell_downloader::web::html {

// Elements nest at most this deep; past it, new elements are attached at this depth
// instead of nesting further (as Chromium's parser does), so deep markup never cuts a page
// and every walk over the open elements stays short.
inline constexpr std::size_t max_element_depth = 512;

struct ParsedHtml {
  DomIndex root = no_dom_node;  // the document; for a fragment, the element holding it
  bool quirks_mode = false;     // quirks, not limited quirks
};

// The HTML Standard's tree construction with scripting disabled: the program runs no
// script, so <noscript> reads as markup.
ParsedHtml parse_html(std::string_view utf8, Dom& dom);

// The fragment case, as innerHTML parses markup: the context element has no attributes and
// is in the namespace given.
struct FragmentContext {
  Namespace name_space = Namespace::Html;
  std::string_view name;  // lower case
};
ParsedHtml parse_html_fragment(std::string_view utf8, const FragmentContext& context, Dom& dom);

}  // namespace tavrell_downloader::web::html
