#pragma once

#include "web/html/dom.hpp"
#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

// Copies the elements and texts below `root` (an element) into `tree` in document order.
// Comments, the DOCTYPE and template contents are left out: nothing that reads pages
// looks at them. Names and values are expected to live in `tree.texts` already.
void flatten(const Dom& dom, DomIndex root, Tree& tree);

}  // namespace tavrell_downloader::web::html
