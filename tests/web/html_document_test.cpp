#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/hostile_html.hpp"
#include "web/html/arena.hpp"
#include "web/html/document.hpp"
#include "web/html/dom.hpp"
#include "web/html/select.hpp"
#include "web/html/text.hpp"
#include "web/html/tree_builder.hpp"

namespace tavrell_downloader::web::html {
namespace {

Element first(const Document& document, std::string_view selector) {
  const auto found = select_first(document, *Selector::compile(selector));
  EXPECT_TRUE(found.has_value()) << selector;
  return found.value_or(document.root());
}

std::string repeat(std::string_view unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

TEST(HtmlDocument, ElementsExposeNamesAttributesAndRelatives) {
  const Document document = Document::parse(
      "<!DOCTYPE html><DIV ID=outer Data-X='1 &amp; 2'>a<Custom-Tag id=c>b</Custom-Tag>"
      "<!-- note --><p>c</p></DIV>");
  const Element outer = first(document, "#outer");
  EXPECT_EQ(document.root().tag_name(), "html");
  EXPECT_FALSE(document.root().parent().has_value());
  EXPECT_EQ(outer.tag_name(), "div");
  EXPECT_EQ(outer.attribute("data-x"), "1 & 2");
  EXPECT_EQ(outer.attribute("DATA-X"), "1 & 2");
  EXPECT_FALSE(outer.attribute("title").has_value());
  EXPECT_EQ(outer.parent()->tag_name(), "body");

  const std::vector<Element> children = outer.children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].tag_name(), "custom-tag");
  EXPECT_EQ(children[1].tag_name(), "p");
  EXPECT_TRUE(children[0].parent() == outer);
  EXPECT_TRUE(first(document, "custom-tag") == children[0]);
  EXPECT_EQ(outer.text_nodes(), (std::vector<std::string_view>{"a", "b", "c"}));
}

TEST(HtmlDocument, ParsesAsAnHtml5Parser) {
  // Implied elements, a table's foster-parented text, and template contents that belong to
  // no page element.
  const Document document = Document::parse(
      "<table><tr><td id=cell>x</table><template><b id=t>hidden</b></template>"
      "<p id=one>1<p id=two>2<![CDATA[not cdata in html]]>");
  EXPECT_EQ(first(document, "#cell").parent()->tag_name(), "tr");
  EXPECT_EQ(first(document, "tbody > tr > #cell").tag_name(), "td");
  EXPECT_FALSE(select_first(document, *Selector::compile("#t")).has_value());
  EXPECT_EQ(spaced_text(first(document, "#one")), "1");
  EXPECT_EQ(spaced_text(first(document, "#two")), "2");
}

TEST(HtmlDocument, DocumentsMoveWithoutInvalidatingElements) {
  Document document = Document::parse("<p id=a>text</p>");
  const Element p = first(document, "p");
  Document moved = std::move(document);
  EXPECT_EQ(p.attribute("id"), "a");
  EXPECT_EQ(concatenated_text(p), "text");
  EXPECT_TRUE(first(moved, "p") == p);
}

TEST(HtmlDocument, AnyBytesParse) {
  const std::string inputs[] = {
      "",
      std::string("\0\0<\0p>\0", 7),
      "\xff\xfe<p id=a>\xc3(\xed\xa0\x80</p>",
      "<",
      "</",
      "<!--",
      "<p title='unterminated",
      "<script>if (a<b) {",
      "<svg><foreignObject><math><mi><table><td>",
      repeat("<table><tr><td>", 300),
      repeat("<b><div></b>", 300),
      // The chosen option's content is copied into a selectedcontent that sits inside it.
      "<select><option><templa<select><bute></templatton><selectedcontent></buttonte></selec><optiont>>X",
      "<select><button><selectedcontent><option>X</option></selectedcontent></button></select>",
  };
  for (const std::string& input : inputs) {
    const Document document = Document::parse(input);
    EXPECT_EQ(document.root().tag_name(), "html");
    for (const std::string_view text : document.root().text_nodes()) EXPECT_FALSE(text.data() == nullptr);
  }
}

std::size_t ancestors(Element element) {
  std::size_t count = 0;
  for (auto parent = element.parent(); parent; parent = parent->parent()) ++count;
  return count;
}

// A hostile page nests far deeper than any call stack could follow. Past the depth limit new
// elements are attached at that depth, so what follows the deep markup stays on the page and
// every walk over it does without recursion.
TEST(HtmlDocument, DeepNestingIsAttachedAtTheDepthLimitAndWalkedWithoutRecursion) {
  const std::size_t many = 100'000;
  const std::string html = repeat("<div class=d>", many) + "<span id=deep>x</span>";
  const Document document = Document::parse(html);
  EXPECT_EQ(select_all(document, *Selector::compile("div.d div.d")).size(), many - 1);  // all but the outermost
  EXPECT_EQ(ancestors(first(document, "#deep")), max_element_depth - 1);
  EXPECT_EQ(concatenated_text(document.root()), "x");
  // Backtracking over every choice of ancestors would never end here.
  const auto chained = select_all(document, *Selector::compile("div div div div div ~ div, div div div:not(p div) > div"));
  EXPECT_EQ(chained.size(), many - 3);  // from the fourth div on
}

// Text foster-parented out of a table gathers into one text before the table, piece by
// piece, while the table's own names and values are stored between the pieces.
TEST(HtmlDocument, TextGatheredPieceByPieceStaysWhole) {
  const std::size_t pieces = 5'000;
  const Document document = Document::parse("<div id=d><table>" + repeat("ab<col title=c>", pieces) + "</table></div>");
  EXPECT_EQ(concatenated_text(first(document, "#d")), repeat("ab", pieces));
  EXPECT_EQ(select_all(document, *Selector::compile("col[title=c]")).size(), pieces);
}

// Leftovers a page template leaves after each row (misnested or never closed) are repaired
// the way a browser repairs them: however many rows there are, none is lost. Where the
// leftovers nest every following row deeper, rows past the depth limit lose their nesting
// (as in a browser) but not their content.
TEST(HtmlDocument, MarkupLeftAfterEachRowLosesNoRow) {
  struct Case {
    std::string name;
    std::string leftover;
    bool nests_deeper;
  };
  const Case cases[] = {
      {"misnested bold and paragraph", "<b><p>note</b></p>", false},
      {"italic and font left open in a paragraph", "<p><i><font color=red>note</p>", false},
      {"link, bold and italic left open in a cell", "<table><tr><td><a href=#><b><i>note</table>", false},
      {"stray end tags", "</span></div></td></b></p>", false},
      {"unclosed italic and font", "<i><font color=red>note", true},
      {"unclosed link, bold and italic", "<a href=#><b><i>note", true},
      {"unclosed division", "<div class=wrap>note", true},
      {"unclosed table cell", "<table><tr><td>note", true},
  };
  const int rows = 2'000;
  const std::string last = std::to_string(rows - 1);
  for (const Case& c : cases) {
    std::string html = "<!DOCTYPE html><main>";
    for (int i = 0; i < rows; ++i) {
      html += "<div class=row id=r" + std::to_string(i) + "><span>" + std::to_string(i) + "</span></div>" + c.leftover;
    }
    const Document document = Document::parse(html);
    ASSERT_EQ(select_all(document, *Selector::compile(".row")).size(), static_cast<std::size_t>(rows)) << c.name;
    if (c.nests_deeper) {
      EXPECT_NE(concatenated_text(document.root()).find(last + "note"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(concatenated_text(first(document, "#r" + last)), last) << c.name;
    }
  }
}

// Markup that asks the parser to copy what it read again and again, such as formatting
// elements left open where its repairs reopen them before every text: however it is shaped,
// the tree holds at most 2 nodes and 2 attributes per byte of page, and no text of it, nor
// what follows it, is lost.
TEST(HtmlDocument, HostileMarkupGrowsTheTreeNoFasterThanThePage) {
  for (const test_support::HostilePageShape& shape : test_support::hostile_page_shapes()) {
    SCOPED_TRACE(shape.name);
    const std::string hostile = test_support::hostile_page(shape, 40'000);
    const std::string page = hostile + "<div id=after>end</div>";
    Arena strings;
    Dom dom(strings);
    parse_html(page, dom);
    EXPECT_LE(dom.size(), 2 * page.size()) << "nodes made, detached ones included";
    const Document document = Document::parse(page);
    EXPECT_LE(document.tree().attributes.size(), 2 * page.size()) << "attributes kept, replaced ones included";
    EXPECT_EQ(concatenated_text(first(document, "#after")), "end");
    const std::string text = concatenated_text(document.root());
    EXPECT_GE(std::ranges::count(text, 'x'), std::ranges::count(hostile, 'x'));
  }
}

TEST(HtmlText, CollapsesUnicodeWhitespace) {
  const struct {
    std::string input;
    std::string expected;
  } cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"  Sie   sind\nangemeldet ", "Sie sind angemeldet"},
      {"Sie\u00a0sind\u00a0angemeldet", "Sie sind angemeldet"},
      {"a\u2003\u3000\u2028\u0085b", "a b"},
      {"a\u200bb", "a\u200bb"},  // zero width space is not White_Space
      {"\xff a", "\uFFFD a"},
  };
  for (const auto& c : cases) EXPECT_EQ(collapse_whitespace(c.input), c.expected) << c.input;
}

TEST(HtmlText, JoinsTextNodesWithNothingOrWithASpace) {
  const Document document = Document::parse(
      "<div id=a>Bestell-<b>Nr.</b>:</div>"
      "<div id=b>\n  Es konnten <i>leider</i>\n keine<br>Daten</div>"
      "<div id=c><span>vorl\u00e4ufige&nbsp;Rechnung</span>  <span>aufrufen</span></div>");
  const struct {
    std::string selector;
    std::string concatenated;
    std::string spaced;
  } cases[] = {
      {"#a", "Bestell-Nr.:", "Bestell- Nr. :"},
      {"#b", "Es konnten leider keineDaten", "Es konnten leider keine Daten"},
      {"#c", "vorl\u00e4ufige Rechnung aufrufen", "vorl\u00e4ufige Rechnung aufrufen"},
  };
  for (const auto& c : cases) {
    const Element element = first(document, c.selector);
    EXPECT_EQ(concatenated_text(element), c.concatenated) << c.selector;
    EXPECT_EQ(spaced_text(element), c.spaced) << c.selector;
  }
}

}  // namespace
}  // namespace tavrell_downloader::web::html
