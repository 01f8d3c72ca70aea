// Parses the input as a page, checks that the tree stays in proportion to it, and walks
// everything the portal code reads: elements, attributes, texts and selector queries.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/utf8.hpp"
#include "web/html/document.hpp"
#include "web/html/select.hpp"
#include "web/html/text.hpp"

using namespace tavrell_downloader::web::html;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Selector any = *Selector::compile("*");
  static const Selector chained = *Selector::compile("div .a > span ~ b, :not(p) + [class='x' i]");
  const Document document = Document::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  // However the markup asks to copy what was read, the tree grows no faster than the page:
  // at most 2 nodes and 2 attributes per byte, besides the few nodes every page has and the
  // copies even the smallest page may make.
  if (document.tree().nodes.size() > 2 * size + 2048) __builtin_trap();
  if (document.tree().attributes.size() > 2 * size) __builtin_trap();
  for (const Element& element : select_all(document, any)) {
    if (!tavrell_downloader::text::is_valid_utf8(spaced_text(element))) __builtin_trap();
    concatenated_text(element);
    element.attribute("class");
    element.children();
    select_all(element, chained);
  }
  return 0;
}
