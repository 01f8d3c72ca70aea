#include "credentials/stored_form.hpp"

#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace tavrell_downloader::credentials {
namespace {

constexpr std::size_t initial_capacity = 128;

// Standard JSON escaping: the quotation mark, the reverse solidus and control characters
// are escaped, everything else (non-ASCII included) stays UTF-8 as it is.
void append_json_string(std::string& out, std::string_view value) {
  out += '"';
  for (const char c : value) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          fmt::format_to(std::back_inserter(out), "\\u{:04x}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Receives the parser's events and keeps the two record fields. Returning false stops the
// parser, which is how every violation ends the reading. Members are seen one by one, so a
// repeated member is noticed rather than silently replaced.
class RecordReader {
 public:
  using json = nlohmann::json;

  bool null() { return accepts_other_value(); }
  bool boolean(bool) { return accepts_other_value(); }
  bool number_integer(json::number_integer_t) { return accepts_other_value(); }
  bool number_unsigned(json::number_unsigned_t) { return accepts_other_value(); }
  bool number_float(json::number_float_t, const json::string_t&) {
    return accepts_other_value();
  }
  bool binary(json::binary_t&) { return false; }

  bool string(json::string_t& value) {
    if (depth_ == 1 && pending_field_ != nullptr) {
      *pending_field_ = std::move(value);
      pending_field_ = nullptr;
      return true;
    }
    return accepts_other_value();
  }

  bool start_object(std::size_t) {
    if (depth_ > 0 && !accepts_other_value()) return false;
    ++depth_;
    return true;
  }

  bool start_array(std::size_t) {
    if (!accepts_other_value()) return false;
    ++depth_;
    return true;
  }

  bool end_object() { return leave(); }
  bool end_array() { return leave(); }

  bool key(json::string_t& name) {
    if (depth_ != 1) return true;
    pending_field_ = nullptr;
    if (name == "identifier") return expect_field(identifier_);
    if (name == "password") return expect_field(password_);
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  std::optional<Credentials> take_record() && {
    if (!identifier_ || !password_) return std::nullopt;
    return Credentials{std::move(*identifier_), std::move(*password_)};
  }

 private:
  // Anything but a string is fine inside members we ignore, and nowhere else: not as the
  // document itself and not as the value of a record field.
  bool accepts_other_value() const {
    return depth_ > 1 || (depth_ == 1 && pending_field_ == nullptr);
  }

  bool expect_field(std::optional<std::string>& field) {
    if (field) return false;
    field.emplace();
    pending_field_ = &*field;
    return true;
  }

  bool leave() {
    --depth_;
    return true;
  }

  std::size_t depth_ = 0;
  std::string* pending_field_ = nullptr;
  std::optional<std::string> identifier_;
  std::optional<std::string> password_;
};

}  // namespace

std::size_t count_utf16_code_units(std::string_view utf8_text) {
  std::size_t units = 0;
  for (std::size_t position = 0; position < utf8_text.size();) {
    units += text::decode_next(utf8_text, position) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::expected<std::string, CredentialWriteError> write_stored_form(const Credentials& credentials) {
  if (!text::is_valid_utf8(credentials.identifier) || !text::is_valid_utf8(credentials.password)) {
    return std::unexpected(CredentialWriteError{});
  }
  std::string out;
  out.reserve(initial_capacity);
  out += "{\"identifier\":";
  append_json_string(out, credentials.identifier);
  out += ",\"password\":";
  append_json_string(out, credentials.password);
  out += '}';
  if (count_utf16_code_units(out) > max_stored_form_utf16_units) {
    return std::unexpected(CredentialWriteError{});
  }
  return out;
}

std::optional<Credentials> read_stored_form(std::string_view text) {
  if (count_utf16_code_units(text) > max_stored_form_utf16_units) return std::nullopt;
  // The parser takes a NUL byte for the end of the text and would accept whatever follows
  // it; no JSON text holds one, so a record with one is torn or two records run together.
  if (text.contains('\0')) return std::nullopt;
  RecordReader reader;
  if (!nlohmann::json::sax_parse(text, &reader)) return std::nullopt;
  return std::move(reader).take_record();
}

}  // namespace tavrell_downloader::credentials
