#pragma once

#include <cstdint>
#include <string_view>

namespace tavrell_downloader::web::html {

// A 16-bit summary of an element's class names, so that a class selector passes over most
// elements without reading their class attribute. Each name sets one bit, chosen by a hash
// of the name with ASCII case folded (quirks mode compares classes that way): a clear bit
// means the name is surely absent, a set bit that the attribute must be read.
using ClassFilter = std::uint16_t;

ClassFilter class_filter_bit(std::string_view class_name);

// The summary of a class attribute's value: its names separated by ASCII white space.
ClassFilter class_filter(std::string_view class_list);

}  // namespace tavrell_downloader::web::html
