#include "web/html/class_filter.hpp"

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {

// From the length and the outer letters only: class lists are read for every element of a
// page, and names that share all three are rare enough.
ClassFilter class_filter_bit(std::string_view class_name) {
  if (class_name.empty()) return 0;
  const auto first = static_cast<unsigned char>(ascii_lower(class_name.front()));
  const auto last = static_cast<unsigned char>(ascii_lower(class_name.back()));
  const std::uint32_t hash = (static_cast<std::uint32_t>(class_name.size()) * 0x9E3779B1u) ^ (first * 0x85EBCA77u) ^
                             (last * 0xC2B2AE3Du);
  return static_cast<ClassFilter>(1u << ((hash * 0x27D4EB2Fu) >> 28));
}

ClassFilter class_filter(std::string_view class_list) {
  ClassFilter filter = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= class_list.size(); ++i) {
    if (i < class_list.size() && !is_ascii_whitespace(class_list[i])) continue;
    if (i > start) filter |= class_filter_bit(class_list.substr(start, i - start));
    start = i + 1;
  }
  return filter;
}

}  // namespace tavrell_downloader::web::html
