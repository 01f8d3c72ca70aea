#pragma once

#include <string>

#include "web/html/dom.hpp"

namespace tavrell_downloader::web::html {

// The parsed tree in the html5lib test format ("| <html>", two spaces a level, SVG and
// MathML names as the DOM spells them), for checking the parser against published cases.
// The product never uses it.
std::string dump_children(const Dom& dom, DomIndex parent);

}  // namespace tavrell_downloader::web::html
