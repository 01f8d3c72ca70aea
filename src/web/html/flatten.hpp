#pragma once

#include "web/html/dom.hpp"
#include "web/html/tree.hpp"

namespace tavrell_downloader::web::html {

// Moves the elements and texts below `root` (an element) into `tree` in document order.
// Comments, the DOCTYPE and template contents are left out: nothing that reads pages
// looks at them. Names, values and texts are expected to live in `tree.texts` already. The
// DOM is used up: its attributes move to the tree and its nodes are freed as they are read,
// so the page is never held twice over.
void flatten(Dom& dom, DomIndex root, Tree& tree);

}  // namespace tavrell_downloader::web::html
