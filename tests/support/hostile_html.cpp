#include "support/hostile_html.hpp"

#include <array>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tavrell_downloader::test_support {
namespace {

std::string repeated(std::string_view markup, std::size_t times) {
  return fmt::to_string(fmt::join(std::vector<std::string_view>(times, markup), ""));
}

// `count` start tags, named in turn after `names`, each with an attribute of its own, so
// that no two are alike and none is forgotten as a repeat.
std::string distinct_tags(std::span<const std::string_view> names, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += fmt::format("<{0} c{1}=\"v{1}\">", names[i % names.size()], i);
  return out;
}

constexpr std::array<std::string_view, 1> bold{"b"};
constexpr std::array<std::string_view, 4> mixed{"a", "font", "nobr", "b"};

}  // namespace

std::span<const HostilePageShape> hostile_page_shapes() {
  static const std::string deep = repeated("<div>", 450);
  static const std::array<HostilePageShape, 10> shapes{{
      {"distinct bold past the depth limit", deep + distinct_tags(bold, 512), "<p>x</p>"},
      {"link, font, nobr and bold past the depth limit", deep + distinct_tags(mixed, 512), "<p>x</p>"},
      {"in a table cell", "<table><tr><td>" + deep + distinct_tags(bold, 512), "<p>x</p>"},
      {"in SVG's foreignObject",
       repeated("<div>", 225) + "<svg>" + repeated("<g>", 225) + "<foreignObject>" + distinct_tags(bold, 512),
       "<p>x</p>"},
      {"in MathML's mi", deep + "<math><mi>" + distinct_tags(bold, 512), "<p>x</p>"},
      {"bold closed by every paragraph", "<p>" + distinct_tags(bold, 500), "<p>x"},
      {"every formatting tag closed by every paragraph",
       "<p><b><i><u><s><em><strong><big><small><tt><font><code><strike><nobr><a>", "<p>x"},
      {"a chosen option shown again", "<select><button><selectedcontent></selectedcontent></button><option>",
       "<p>x"},
      {"html tags, each with a new attribute", "", "<html c{}=v>"},
      {"body tags, each with a new attribute", "<body>", "<p>x<body c{}=v>"},
  }};
  return shapes;
}

std::string hostile_page(const HostilePageShape& shape, std::size_t bytes) {
  std::string page = shape.opening;
  page.reserve(bytes + shape.unit.size());
  const bool numbered = shape.unit.find("{}") != std::string_view::npos;
  for (std::size_t i = 0; page.size() < bytes; ++i) {
    page += numbered ? fmt::format(fmt::runtime(shape.unit), i) : std::string(shape.unit);
  }
  return page;
}

}  // namespace tavrell_downloader::test_support
