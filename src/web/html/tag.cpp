#include "web/html/tag.hpp"

#include <algorithm>
#include <array>

namespace tavrell_downloader::web::html {
namespace {

// In the order of the enumeration, after `Other`.
constexpr std::array<std::string_view, 122> names = {
    "a", "address", "annotation-xml", "applet", "area", "article", "aside", "b", "base", "basefont",
    "bgsound", "big", "blockquote", "body", "br", "button", "caption", "center", "code", "col",
    "colgroup", "dd", "desc", "details", "dialog", "dir", "div", "dl", "dt", "em", "embed",
    "fieldset", "figcaption", "figure", "font", "footer", "foreignobject", "form", "frame",
    "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "i",
    "iframe", "image", "img", "input", "keygen", "li", "link", "listing", "main", "malignmark",
    "marquee", "math", "menu", "meta", "mglyph", "mi", "mn", "mo", "ms", "mtext", "nav", "nobr",
    "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option", "p", "param",
    "plaintext", "pre", "rb", "rp", "rt", "rtc", "ruby", "s", "script", "search", "section",
    "select", "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup",
    "svg", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "title", "tr",
    "track", "tt", "u", "ul", "var", "wbr", "xmp",
};

// Sorted by name, for a binary search.
// Every start tag is looked up while a page is parsed, so names go through a small
// open-addressed hash table rather than a binary search of string comparisons.
constexpr std::size_t table_size = 512;  // a power of two, four times the names and more
constexpr std::size_t longest_name = std::ranges::max(names, {}, &std::string_view::size).size();

constexpr std::size_t slot_of(std::string_view name) {
  std::size_t hash = name.size();
  for (const char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
  return hash & (table_size - 1);
}

constexpr std::array<Tag, table_size> build_table() {
  std::array<Tag, table_size> table{};  // `Other` marks an empty slot
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::size_t slot = slot_of(names[i]);
    while (table[slot] != Tag::Other) slot = (slot + 1) & (table_size - 1);
    table[slot] = static_cast<Tag>(i + 1);
  }
  return table;
}

constexpr std::array<Tag, table_size> tags_by_slot = build_table();

constexpr Tag find_tag(std::string_view lower_case_name) {
  if (lower_case_name.empty() || lower_case_name.size() > longest_name) return Tag::Other;
  for (std::size_t slot = slot_of(lower_case_name);; slot = (slot + 1) & (table_size - 1)) {
    const Tag tag = tags_by_slot[slot];
    if (tag == Tag::Other || names[static_cast<std::size_t>(tag) - 1] == lower_case_name) return tag;
  }
}

constexpr bool every_name_finds_its_tag() {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (find_tag(names[i]) != static_cast<Tag>(i + 1)) return false;
  }
  return find_tag("") == Tag::Other && find_tag("x") == Tag::Other && find_tag("divs") == Tag::Other;
}
static_assert(every_name_finds_its_tag());

}  // namespace

Tag tag_from_name(std::string_view lower_case_name) { return find_tag(lower_case_name); }

std::string_view tag_name(Tag tag) {
  return tag == Tag::Other ? std::string_view() : names[static_cast<std::size_t>(tag) - 1];
}

}  // namespace tavrell_downloader::web::html
