#include "web/html/nesting_limit.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "web/ascii.hpp"

namespace tavrell_downloader::web::html {
namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_tag_name_end(char c) {
  return is_ascii_whitespace(c) || c == '/' || c == '>';
}

template <std::size_t N>
bool is_one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 19> void_elements = {
    "area", "base", "basefont", "bgsound", "br",    "col",   "embed", "frame", "hr",   "image",
    "img",  "input", "keygen",  "link",    "meta", "param", "source", "track", "wbr"};

// Elements whose content is text up to their own end tag.
constexpr std::array<std::string_view, 9> raw_text_elements = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};

// End tags of these run the parser's adoption agency, which can leave elements open that a
// simple pop would close; such an end tag counts only when it closes the innermost element.
constexpr std::array<std::string_view, 14> formatting_elements = {
    "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"};

// Start tags that close an open paragraph first.
constexpr std::array<std::string_view, 36> paragraph_closers = {
    "address", "article", "aside",  "blockquote", "center",  "details", "dialog", "dir",  "div",
    "dl",      "fieldset", "figcaption", "figure", "footer", "form",    "h1",     "h2",   "h3",
    "h4",      "h5",      "h6",     "header",     "hgroup",  "hr",      "li",     "main", "menu",
    "nav",     "ol",      "p",      "pre",        "section", "summary", "table",  "ul",   "dd"};

// The innermost open elements that a start tag certainly closes before it opens itself, so
// that pages that leave list items, table cells or paragraphs unclosed are not counted deep.
bool closes_innermost(std::string_view start, std::string_view innermost) {
  if (innermost == "p" && (is_one_of(start, paragraph_closers) || start == "dt")) return true;
  if (start == "li") return innermost == "li";
  if (start == "dd" || start == "dt") return innermost == "dd" || innermost == "dt";
  if (start == "option") return innermost == "option";
  if (start == "optgroup") return innermost == "option" || innermost == "optgroup";
  if (start == "td" || start == "th") return innermost == "td" || innermost == "th";
  if (start == "tr") return innermost == "td" || innermost == "th" || innermost == "tr";
  if (start == "tbody" || start == "thead" || start == "tfoot") {
    return innermost == "td" || innermost == "th" || innermost == "tr" || innermost == "tbody" ||
           innermost == "thead" || innermost == "tfoot";
  }
  return false;
}

// Start tags that end SVG or MathML content and go back to HTML.
constexpr std::array<std::string_view, 44> foreign_content_breakouts = {
    "b",      "big", "blockquote", "body", "br",   "center", "code", "dd",     "div",    "dl",     "dt",
    "em",     "embed", "h1",       "h2",   "h3",   "h4",     "h5",   "h6",     "head",   "hr",     "i",
    "img",    "li",  "listing",    "menu", "meta", "nobr",   "ol",   "p",      "pre",    "ruby",   "s",
    "small",  "span", "strong",    "strike", "sub", "sup",   "table", "tt",    "u",      "ul",     "var"};

// SVG and MathML elements whose content is HTML again.
constexpr std::array<std::string_view, 9> integration_points = {
    "foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext", "annotation-xml"};

class OpenElements {
 public:
  std::size_t depth() const { return stack_.size(); }

  // Inside SVG or MathML, where a tag ending in "/>" opens nothing.
  bool in_foreign_content() const { return !stack_.empty() && stack_.back().foreign_content; }

  void leave_foreign_content() {
    while (in_foreign_content()) pop();
  }

  void close_implied_by(std::string_view name) {
    while (!stack_.empty() && closes_innermost(name, stack_.back().name)) pop();
  }

  void push(std::string name, bool foreign_content) {
    ++counts_[name];
    stack_.push_back({std::move(name), foreign_content});
  }

  void close(const std::string& name) {
    const auto found = counts_.find(name);
    if (found == counts_.end() || found->second == 0) return;
    if (is_one_of(name, formatting_elements) && stack_.back().name != name) return;
    while (stack_.back().name != name) pop();
    pop();
  }

 private:
  struct OpenElement {
    std::string name;
    bool foreign_content;  // whether the element's children are SVG or MathML
  };

  void pop() {
    --counts_[stack_.back().name];
    stack_.pop_back();
  }

  std::vector<OpenElement> stack_;
  std::unordered_map<std::string, std::size_t> counts_;
};

class TagScanner {
 public:
  explicit TagScanner(std::string_view html) : html_(html) {}

  std::size_t limited_length() {
    while (true) {
      const std::size_t open = html_.find('<', position_);
      if (open == std::string_view::npos) return html_.size();
      position_ = open + 1;
      if (html_.substr(open, 4) == "<!--") {
        skip_past("-->");
      } else if (next_is('!') || next_is('?')) {
        skip_past(">");
      } else if (next_is('/') && position_ + 1 < html_.size() && is_ascii_alpha(html_[position_ + 1])) {
        ++position_;
        const std::string name = read_name();
        skip_past(">");
        elements_.close(name);
      } else if (position_ < html_.size() && is_ascii_alpha(html_[position_])) {
        const auto tag = start_tag();
        if (tag == StartTag::TooDeep) return open;
        if (tag == StartTag::Plaintext) return html_.size();
      }
    }
  }

 private:
  enum class StartTag { Read, TooDeep, Plaintext };

  bool next_is(char c) const { return position_ < html_.size() && html_[position_] == c; }

  void skip_past(std::string_view end) {
    const std::size_t found = html_.find(end, position_);
    position_ = found == std::string_view::npos ? html_.size() : found + end.size();
  }

  std::string read_name() {
    std::string name;
    while (position_ < html_.size() && !is_tag_name_end(html_[position_])) {
      name += ascii_lower(html_[position_++]);
    }
    return name;
  }

  // Moves past the end of a tag whose attributes may quote a ">"; true when it ends in "/>".
  bool skip_attributes() {
    char quote = 0;
    for (; position_ < html_.size(); ++position_) {
      const char c = html_[position_];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        ++position_;
        return html_[position_ - 2] == '/';
      }
    }
    return false;
  }

  StartTag start_tag() {
    std::string name = read_name();
    const bool self_closing = skip_attributes();
    if (elements_.in_foreign_content()) {
      if (!is_one_of(name, foreign_content_breakouts)) {
        return self_closing ? StartTag::Read : open(std::move(name), !is_one_of(name, integration_points));
      }
      elements_.leave_foreign_content();
    }
    if (name == "svg" || name == "math") return self_closing ? StartTag::Read : open(std::move(name), true);
    elements_.close_implied_by(name);
    if (is_one_of(name, void_elements)) return StartTag::Read;
    if (name == "plaintext") return StartTag::Plaintext;
    if (is_one_of(name, raw_text_elements)) skip_raw_text(name);
    return open(std::move(name), false);
  }

  StartTag open(std::string name, bool foreign_content) {
    if (elements_.depth() >= max_nesting_depth) return StartTag::TooDeep;
    elements_.push(std::move(name), foreign_content);
    return StartTag::Read;
  }

  void skip_raw_text(std::string_view name) {
    const std::string end_tag = "</" + std::string(name);
    while (position_ < html_.size()) {
      const std::size_t found = html_.find("</", position_);
      if (found == std::string_view::npos) {
        position_ = html_.size();
        return;
      }
      position_ = found;
      const std::string_view candidate = html_.substr(found, end_tag.size());
      if (std::equal(candidate.begin(), candidate.end(), end_tag.begin(), end_tag.end(),
                     [](char a, char b) { return ascii_lower(a) == b; })) {
        return;
      }
      position_ += 2;
    }
  }

  std::string_view html_;
  std::size_t position_ = 0;
  OpenElements elements_;
};

}  // namespace

std::size_t nesting_limited_length(std::string_view html) {
  return TagScanner(html).limited_length();
}

}  // namespace tavrell_downloader::web::html
