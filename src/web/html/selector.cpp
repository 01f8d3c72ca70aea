#include "web/html/selector.hpp"

#include <algorithm>
#include <optional>

#include "error/try.hpp"
#include "text/utf8.hpp"
#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {
namespace {

// Bounds that keep compiling and matching iterative enough for any input: matching recurses
// once per compound and once per :not() level.
constexpr std::size_t max_not_nesting = 8;
constexpr std::size_t max_compounds = 64;

bool is_newline(char c) { return c == '\n' || c == '\r' || c == '\f'; }
bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
char32_t hex_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<char32_t>(c - '0');
  return static_cast<char32_t>(ascii_lower(c) - 'a' + 10);
}
bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool is_ident_char(char c) { return is_ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }

SimpleSelector simple_selector(SimpleSelector::Kind kind, std::string name = {}) {
  return SimpleSelector{.kind = kind, .name = std::move(name), .value = {}, .ignore_case = false, .list = {}};
}

std::string ascii_lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
  return text;
}

// A recursive-descent reader of the selector grammar, after the CSS syntax rules for
// identifiers, strings and escapes.
class SelectorParser {
 public:
  explicit SelectorParser(std::string_view text) : text_(text) {}

  std::expected<SelectorList, SelectorError> parse() {
    TRY_ASSIGN(auto list, parse_list(0));
    if (!at_end()) return fail(SelectorError::Kind::Syntax);
    return list;
  }

 private:
  using Kind = SelectorError::Kind;

  std::unexpected<SelectorError> fail(Kind kind) const { return std::unexpected(SelectorError(kind, position_)); }

  bool at_end() const { return position_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
  }
  bool consume(char c) {
    if (at_end() || text_[position_] != c) return false;
    ++position_;
    return true;
  }
  bool skip_whitespace() {
    const std::size_t start = position_;
    while (!at_end() && is_ascii_whitespace(text_[position_])) ++position_;
    return position_ != start;
  }

  // A backslash at the very end escapes the end of the text and reads as U+FFFD.
  bool is_valid_escape(std::size_t ahead) const {
    return peek(ahead) == '\\' && !is_newline(peek(ahead + 1));
  }
  bool starts_ident() const {
    if (peek() == '-') return is_ident_start(peek(1)) || peek(1) == '-' || is_valid_escape(1);
    return (!at_end() && is_ident_start(peek())) || is_valid_escape(0);
  }

  std::expected<SelectorList, SelectorError> parse_list(std::size_t depth) {
    SelectorList list;
    do {
      skip_whitespace();
      TRY_ASSIGN(auto complex, parse_complex(depth));
      list.push_back(std::move(complex));
      skip_whitespace();
    } while (consume(','));
    return list;
  }

  std::optional<Combinator> parse_combinator() {
    const bool spaced = skip_whitespace();
    if (consume('>')) return Combinator::Child;
    if (consume('+')) return Combinator::NextSibling;
    if (consume('~')) return Combinator::SubsequentSibling;
    if (spaced && !at_end() && peek() != ',' && peek() != ')') return Combinator::Descendant;
    return std::nullopt;
  }

  std::expected<ComplexSelector, SelectorError> parse_complex(std::size_t depth) {
    ComplexSelector complex;
    TRY_ASSIGN(auto first, parse_compound(depth));
    complex.compounds.push_back(std::move(first));
    while (const auto combinator = parse_combinator()) {
      if (complex.compounds.size() == max_compounds) return fail(Kind::TooComplex);
      skip_whitespace();
      TRY_ASSIGN(auto next, parse_compound(depth));
      complex.combinators.push_back(*combinator);
      complex.compounds.push_back(std::move(next));
    }
    return complex;
  }

  std::expected<CompoundSelector, SelectorError> parse_compound(std::size_t depth) {
    CompoundSelector compound;
    bool empty = true;
    if (consume('*')) {
      empty = false;
    } else if (starts_ident()) {
      compound.type = ascii_lowercase(ident());
      compound.tag = tag_from_name(compound.type);
      empty = false;
    }
    if (peek() == '|') return fail(Kind::Unsupported);  // namespaces
    while (!at_end() && std::string_view("#.[:").find(peek()) != std::string_view::npos) {
      TRY_ASSIGN(auto condition, parse_condition(depth));
      if (condition.kind == SimpleSelector::Kind::Class) compound.class_bits |= class_filter_bit(condition.name);
      compound.conditions.push_back(std::move(condition));
      empty = false;
    }
    if (empty) return fail(Kind::Syntax);
    return compound;
  }

  std::expected<SimpleSelector, SelectorError> parse_condition(std::size_t depth) {
    switch (text_[position_++]) {
      case '#':
        return parse_name(SimpleSelector::Kind::Id);
      case '.':
        return parse_name(SimpleSelector::Kind::Class);
      case '[':
        return parse_attribute();
      default:
        return parse_pseudo_class(depth);
    }
  }

  std::expected<SimpleSelector, SelectorError> parse_name(SimpleSelector::Kind kind) {
    if (!starts_ident()) return fail(Kind::Syntax);
    return simple_selector(kind, ident());
  }

  std::expected<SimpleSelector, SelectorError> parse_attribute() {
    skip_whitespace();
    if (!starts_ident()) return fail(Kind::Syntax);
    SimpleSelector attribute =
        simple_selector(SimpleSelector::Kind::AttributePresent, ascii_lowercase(ident()));
    skip_whitespace();
    if (consume(']')) return attribute;
    if (std::string_view("~|^$*").find(peek()) != std::string_view::npos && peek(1) == '=') {
      return fail(Kind::Unsupported);
    }
    if (!consume('=')) return fail(Kind::Syntax);
    attribute.kind = SimpleSelector::Kind::AttributeEquals;
    skip_whitespace();
    TRY_ASSIGN(attribute.value, attribute_value());
    skip_whitespace();
    if (starts_ident()) {
      const std::string flag = ident();
      if (!ascii_equal_ignoring_case(flag, "i") && !ascii_equal_ignoring_case(flag, "s")) {
        return fail(Kind::Syntax);
      }
      attribute.ignore_case = ascii_equal_ignoring_case(flag, "i");
      skip_whitespace();
    }
    if (!consume(']')) return fail(Kind::Syntax);
    return attribute;
  }

  std::expected<std::string, SelectorError> attribute_value() {
    if (peek() == '"' || peek() == '\'') return quoted_string();
    if (starts_ident()) return ident();
    return fail(Kind::Syntax);
  }

  std::expected<SimpleSelector, SelectorError> parse_pseudo_class(std::size_t depth) {
    if (!starts_ident()) return fail(peek() == ':' ? Kind::Unsupported : Kind::Syntax);
    const std::string name = ident();
    if (!consume('(')) {
      if (!ascii_equal_ignoring_case(name, "scope")) return fail(Kind::Unsupported);
      return simple_selector(SimpleSelector::Kind::Scope);
    }
    if (!ascii_equal_ignoring_case(name, "not")) return fail(Kind::Unsupported);
    if (depth == max_not_nesting) return fail(Kind::TooComplex);
    TRY_ASSIGN(auto list, parse_list(depth + 1));
    if (!consume(')')) return fail(Kind::Syntax);
    SimpleSelector negation = simple_selector(SimpleSelector::Kind::Not);
    negation.list = std::move(list);
    return negation;
  }

  std::string ident() {
    std::string out;
    while (!at_end()) {
      if (is_ident_char(peek())) {
        out += text_[position_++];
      } else if (is_valid_escape(0)) {
        ++position_;
        escape(out);
      } else {
        break;
      }
    }
    return out;
  }

  // After a backslash: a hexadecimal code point with one optional following space, or the
  // next character as itself.
  void escape(std::string& out) {
    if (at_end()) {
      text::append_utf8(out, text::replacement_character);
      return;
    }
    if (!is_hex_digit(peek())) {
      const std::size_t start = position_;
      text::decode_next(text_, position_);
      out.append(text_.substr(start, position_ - start));
      return;
    }
    char32_t value = 0;
    for (int digits = 0; digits < 6 && is_hex_digit(peek()); ++digits) {
      value = value * 16 + hex_value(text_[position_++]);
    }
    if (peek() == '\r' && peek(1) == '\n') ++position_;
    if (!at_end() && is_ascii_whitespace(peek())) ++position_;
    const bool invalid = value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
    text::append_utf8(out, invalid ? text::replacement_character : value);
  }

  std::expected<std::string, SelectorError> quoted_string() {
    const char quote = text_[position_++];
    std::string out;
    while (true) {
      if (at_end() || is_newline(peek())) return fail(Kind::Syntax);
      const char c = text_[position_++];
      if (c == quote) return out;
      if (c != '\\') {
        out += c;
      } else if (is_newline(peek())) {
        position_ += peek() == '\r' && peek(1) == '\n' ? 2 : 1;  // an escaped line break joins lines
      } else if (!at_end()) {
        escape(out);
      }
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

std::string_view SelectorError::message() const {
  switch (kind_) {
    case Kind::Syntax:
      return "The selector is not valid.";
    case Kind::Unsupported:
      return "The selector uses a form that is not supported.";
    case Kind::TooComplex:
      return "The selector is nested or chained too deeply.";
  }
  return "The selector is not valid.";
}

std::expected<Selector, SelectorError> Selector::compile(std::string_view text) {
  TRY_ASSIGN(auto list, SelectorParser(text).parse());
  return Selector(std::make_shared<const SelectorList>(std::move(list)));
}

}  // namespace tavrell_downloader::web::html
