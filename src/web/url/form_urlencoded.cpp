#include "web/url/form_urlencoded.hpp"

#include <algorithm>

#include "text/utf8.hpp"
#include "web/url/percent_encoding.hpp"

namespace tavrell_downloader::web::url {
namespace {

std::string decode_form_text(std::string_view text) {
  std::string spaced(text);
  for (char& c : spaced) {
    if (c == '+') c = ' ';
  }
  return text::to_valid_utf8(percent_decode(spaced));
}

FormField parse_field(std::string_view part) {
  const std::size_t equals = part.find('=');
  if (equals == std::string_view::npos) return {decode_form_text(part), std::string()};
  return {decode_form_text(part.substr(0, equals)), decode_form_text(part.substr(equals + 1))};
}

void append_form_text(std::string& out, std::string_view text) {
  for (char c : text::to_valid_utf8(text)) {
    if (c == ' ') {
      out += '+';
    } else {
      append_percent_encoded_byte(out, static_cast<unsigned char>(c),
                                  PercentEncodeSet::FormUrlencoded);
    }
  }
}

}  // namespace

std::vector<FormField> parse_form_urlencoded(std::string_view input) {
  std::vector<FormField> fields;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t ampersand = std::min(input.find('&', start), input.size());
    const std::string_view part = input.substr(start, ampersand - start);
    if (!part.empty()) fields.push_back(parse_field(part));
    start = ampersand + 1;
  }
  return fields;
}

std::string serialize_form_urlencoded(std::span<const FormField> fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    append_form_text(out, name);
    out += '=';
    append_form_text(out, value);
  }
  return out;
}

}  // namespace tavrell_downloader::web::url
