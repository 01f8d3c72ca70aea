#include "web/http/header_fields.hpp"

#include "web/ascii.hpp"

#include <algorithm>

namespace tavrell_downloader::web::http {
namespace {

bool is_token_character(char c) {
  if (is_ascii_alphanumeric(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<std::string_view> HeaderFields::first(std::string_view name) const {
  const auto found = std::ranges::find_if(
      fields_, [&](const HeaderField& field) { return ascii_equal_ignoring_case(field.name, name); });
  if (found == fields_.end()) return std::nullopt;
  return found->value;
}

std::vector<std::string_view> HeaderFields::all(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& field : fields_) {
    if (ascii_equal_ignoring_case(field.name, name)) values.emplace_back(field.value);
  }
  return values;
}

bool is_sendable(const HeaderField& field) {
  return !field.name.empty() && std::ranges::all_of(field.name, is_token_character) &&
         field.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

}  // namespace tavrell_downloader::web::http
