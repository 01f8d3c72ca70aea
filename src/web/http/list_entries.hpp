#pragma once

#include <string_view>
#include <vector>

namespace tavrell_downloader::web::http {

// The non-empty pieces of a settings list between the characters `is_separator` picks.
template <typename IsSeparator>
std::vector<std::string_view> list_entries(std::string_view list, IsSeparator is_separator) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || is_separator(list[i])) {
      if (i > start) result.push_back(list.substr(start, i - start));
      start = i + 1;
    }
  }
  return result;
}

}  // namespace tavrell_downloader::web::http
