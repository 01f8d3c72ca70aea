#include "web/html/gumbo_parse.hpp"

#include <gumbo.h>

namespace tavrell_downloader::web::html {

GumboParse::GumboParse(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &GumboArena::allocate_hook;
  options.deallocator = &GumboArena::deallocate_hook;
  options.userdata = &arena_;
  // Parse errors are not used; recording them would only cost memory on a broken page.
  options.max_errors = 0;
  // An empty view may carry no address at all.
  output_ = gumbo_parse_with_options(&options, html.empty() ? "" : html.data(), html.size());
}

}  // namespace tavrell_downloader::web::html
