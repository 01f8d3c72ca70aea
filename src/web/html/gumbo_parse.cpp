#include "web/html/gumbo_parse.hpp"

#include <gumbo.h>

namespace tavrell_downloader::web::html {
namespace {

void* allocate(void* arena, std::size_t size) { return static_cast<Arena*>(arena)->allocate(size); }

// Memory is given back when the arena goes.
void deallocate(void*, void*) {}

}  // namespace

GumboParse::GumboParse(std::string_view html) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &allocate;
  options.deallocator = &deallocate;
  options.userdata = &arena_;
  // Parse errors are not used; recording them would only cost memory on a broken page.
  options.max_errors = 0;
  // An empty view may carry no address at all.
  output_ = gumbo_parse_with_options(&options, html.empty() ? "" : html.data(), html.size());
}

}  // namespace tavrell_downloader::web::html
