#include "discovery/order_cache_key.hpp"

#include <algorithm>

#include "text/utf8.hpp"
#include "web/url/form_urlencoded.hpp"

namespace tavrell_downloader::discovery {
namespace {

constexpr std::string_view order_id_parameter = "nId";
constexpr std::string_view key_prefix = "nId:";

bool has_control_character(std::string_view value) {
  for (std::size_t position = 0; position < value.size();) {
    if (text::is_control_character(text::decode_next(value, position))) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> order_cache_key(const vendor::orders::Order& order) {
  const auto fields = web::url::parse_form_urlencoded(order.detail_url.query().value_or(""));
  const auto is_order_id = [](const web::url::FormField& field) { return field.first == order_id_parameter; };
  const auto first = std::ranges::find_if(fields, is_order_id);
  if (first == fields.end()) return std::nullopt;
  if (std::ranges::any_of(std::next(first), fields.end(), is_order_id)) return std::nullopt;
  const std::string& value = first->second;
  if (value.empty() || has_control_character(value)) return std::nullopt;
  return std::string{key_prefix} + value;
}

}  // namespace tavrell_downloader::discovery
