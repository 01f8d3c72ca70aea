#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrell_downloader::web::encoding {

// A media type such as "text/html; charset=utf-8", read as browsers read a Content-Type
// header. Type, subtype and parameter names are lower case; values keep their case.
struct MimeType {
  std::string type;
  std::string subtype;
  std::vector<std::pair<std::string, std::string>> parameters;  // first occurrence of each name

  std::optional<std::string_view> parameter(std::string_view name) const;
};

// Nothing when `text` is not a media type. Bytes are read as the code points of the same
// value, as HTTP header bytes are.
std::optional<MimeType> parse_mime_type(std::string_view text);

}  // namespace tavrell_downloader::web::encoding
