#include "vendor/orders/normalized_text.hpp"

#include "web/html/text.hpp"

namespace tavrell_downloader::vendor::orders {

std::string normalized_text(web::html::Element element) { return web::html::spaced_text(element); }

std::string normalized_label(web::html::Element element) {
  auto label = normalized_text(element);
  while (!label.empty() && label.back() == ':') label.pop_back();
  return web::html::collapse_whitespace(label);
}

}  // namespace tavrell_downloader::vendor::orders
