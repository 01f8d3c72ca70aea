#pragma once

#include <optional>
#include <vector>

#include "web/html/document.hpp"
#include "web/html/selector.hpp"

namespace tavrell_downloader::web::html {

// Queries as a browser's querySelectorAll answers them: the selector is matched against the
// whole document, results come in document order without repeats. On a document every
// element may be a result and ":scope" is the root element; within an element only its
// descendants are results and ":scope" is that element.
std::vector<Element> select_all(const Document& document, const Selector& selector);
std::vector<Element> select_all(Element scope, const Selector& selector);
std::optional<Element> select_first(const Document& document, const Selector& selector);
std::optional<Element> select_first(Element scope, const Selector& selector);

// Whether the element itself matches, as a browser's element.matches() answers (":scope"
// is the element).
bool matches(Element element, const Selector& selector);

}  // namespace tavrell_downloader::web::html
