#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavrell_downloader::test_support {

// A page built to make an HTML parser copy what it read again and again: `opening` once,
// then `unit` repeated up to the page's size, its "{}" (if any) replaced by the repeat's
// number.
struct HostilePageShape {
  std::string_view name;
  std::string opening;
  std::string_view unit;
};

// 0: 450 divisions, then 512 bold tags each with its own attribute, then paragraphs; then
// variants: link, font, nobr and bold in turn; in a table cell; inside SVG's foreignObject;
// inside MathML's mi; bold tags inside a paragraph that every new paragraph closes; one of
// each formatting tag, closed and reopened the same way; a chosen option whose content a
// selectedcontent shows again; <html> and <body> repeated, each time with a new attribute.
std::span<const HostilePageShape> hostile_page_shapes();

// `shape.opening`, then `shape.unit` until the page has at least `bytes` bytes.
std::string hostile_page(const HostilePageShape& shape, std::size_t bytes);

}  // namespace tavrell_downloader::test_support
