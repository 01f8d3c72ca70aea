#include "web/http/header_fields.hpp"

#include <algorithm>

namespace tavrell_downloader::web::http {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, ascii_lower, ascii_lower);
}

bool is_token_character(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> HeaderFields::first(std::string_view name) const {
  const auto found = std::ranges::find_if(
      fields_, [&](const HeaderField& field) { return equals_ignoring_ascii_case(field.name, name); });
  if (found == fields_.end()) return std::nullopt;
  return found->value;
}

std::vector<std::string_view> HeaderFields::all(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& field : fields_) {
    if (equals_ignoring_ascii_case(field.name, name)) values.emplace_back(field.value);
  }
  return values;
}

bool is_sendable(const HeaderField& field) {
  return !field.name.empty() && std::ranges::all_of(field.name, is_token_character) &&
         field.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace tavrell_downloader::web::http
