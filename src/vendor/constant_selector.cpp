#include "vendor/constant_selector.hpp"

namespace tavrell_downloader::vendor {

web::html::Selector constant_selector(std::string_view source) {
  return web::html::Selector::compile(source).value();
}

}  // namespace tavrell_downloader::vendor
