#include "web/encoding/mime_type.hpp"

#include <algorithm>
#include <string_view>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::encoding {
namespace {

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_token_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_quoted_string_character(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte == '\t' || (byte >= 0x20 && byte != 0x7F);
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_character);
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

std::string_view trim_http_whitespace_end(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

class MimeTypeReader {
 public:
  explicit MimeTypeReader(std::string_view text) : text_(text) {
    while (!text_.empty() && is_http_whitespace(text_.front())) text_.remove_prefix(1);
    text_ = trim_http_whitespace_end(text_);
  }

  std::optional<MimeType> read() {
    const std::string_view type = collect_until("/");
    if (!is_token(type) || at_end()) return std::nullopt;
    ++position_;
    const std::string_view subtype = trim_http_whitespace_end(collect_until(";"));
    if (!is_token(subtype)) return std::nullopt;
    MimeType mime{lowercase(type), lowercase(subtype), {}};
    while (!at_end()) read_parameter(mime);
    return mime;
  }

 private:
  bool at_end() const { return position_ >= text_.size(); }

  std::string_view collect_until(std::string_view stops) {
    const std::size_t start = position_;
    while (!at_end() && stops.find(text_[position_]) == std::string_view::npos) ++position_;
    return text_.substr(start, position_ - start);
  }

  // Called on the ";" before a parameter; moves to the next ";" or the end.
  void read_parameter(MimeType& mime) {
    ++position_;
    while (!at_end() && is_http_whitespace(text_[position_])) ++position_;
    const std::string name = lowercase(collect_until(";="));
    if (at_end() || text_[position_] == ';') return;
    ++position_;  // "="
    if (at_end()) return;
    std::string value;
    if (text_[position_] == '"') {
      value = quoted_string();
      collect_until(";");
    } else {
      value = trim_http_whitespace_end(collect_until(";"));
      if (value.empty()) return;
    }
    const bool known = std::any_of(mime.parameters.begin(), mime.parameters.end(),
                                   [&](const auto& parameter) { return parameter.first == name; });
    if (is_token(name) && std::all_of(value.begin(), value.end(), is_quoted_string_character) && !known) {
      mime.parameters.emplace_back(name, std::move(value));
    }
  }

  // The value of a quoted string whose opening quote is at the current position; a missing
  // closing quote ends it at the end of the text.
  std::string quoted_string() {
    std::string value;
    ++position_;
    while (true) {
      value += collect_until("\"\\");
      if (at_end()) break;
      const char quote_or_backslash = text_[position_++];
      if (quote_or_backslash == '"') break;
      if (at_end()) {
        value += '\\';
        break;
      }
      value += text_[position_++];
    }
    return value;
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::optional<std::string_view> MimeType::parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::optional<MimeType> parse_mime_type(std::string_view text) { return MimeTypeReader(text).read(); }

}  // namespace tavrell_downloader::web::encoding
