#include "web/html/text.hpp"

#include <unicode/uchar.h>

#include "text/utf8.hpp"

namespace tavrell_downloader::web::html {
namespace {

bool is_ascii_white_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Builds a text with every run of white space made one space and none at either end, from
// pieces fed in order: runs that cross from one piece to the next collapse too.
class CollapsedText {
 public:
  void add(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
      if (static_cast<unsigned char>(text[position]) < 0x80) {
        position = add_ascii_run(text, position);
        continue;
      }
      // Page texts are mostly ASCII; only the rest needs ICU's table.
      const char32_t c = text::decode_next(text, position);
      if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
        white_space();
      } else {
        start_word();
        text::append_utf8(out_, c);
      }
    }
  }

  // A break between words, as white space in the text would make.
  void white_space() { pending_space_ = !out_.empty(); }

  std::string take() { return std::move(out_); }

 private:
  // Adds the ASCII character at `position` and the ones after it up to the next white space
  // or non-ASCII byte; returns the position after them.
  std::size_t add_ascii_run(std::string_view text, std::size_t position) {
    if (is_ascii_white_space(text[position])) {
      white_space();
      return position + 1;
    }
    std::size_t end = position + 1;
    while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 && !is_ascii_white_space(text[end])) {
      ++end;
    }
    start_word();
    out_.append(text.substr(position, end - position));
    return end;
  }

  void start_word() {
    if (pending_space_) out_ += ' ';
    pending_space_ = false;
  }

  std::string out_;
  bool pending_space_ = false;
};

// The element's texts in document order, with a break between neighbours when `spaced`.
std::string joined_text(Element element, bool spaced) {
  const Tree& tree = element.tree();
  CollapsedText collapsed;
  bool first = true;
  for (NodeIndex i = element.index() + 1; i < tree.nodes[element.index()].end; ++i) {
    if (tree.nodes[i].is_element) continue;
    if (spaced && !first) collapsed.white_space();
    collapsed.add(tree.nodes[i].text());
    first = false;
  }
  return collapsed.take();
}

}  // namespace

std::string collapse_whitespace(std::string_view text) {
  CollapsedText collapsed;
  collapsed.add(text);
  return collapsed.take();
}

std::string concatenated_text(Element element) { return joined_text(element, false); }

std::string spaced_text(Element element) { return joined_text(element, true); }

}  // namespace tavrell_downloader::web::html
