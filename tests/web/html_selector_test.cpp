#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/html/document.hpp"
#include "web/html/select.hpp"
#include "web/html/selector.hpp"

namespace tavrell_downloader::web::html {
namespace {

// The ids of the matched elements, joined with spaces, so that a case states the expected
// result in one string.
std::string matched_ids(const std::vector<Element>& elements) {
  std::string ids;
  for (const Element& element : elements) {
    if (!ids.empty()) ids += ' ';
    ids += element.attribute("id").value_or("?");
  }
  return ids;
}

Selector compiled(std::string_view text) {
  auto selector = Selector::compile(text);
  EXPECT_TRUE(selector.has_value()) << text;
  return selector ? *selector : *Selector::compile("*");
}

struct Case {
  std::string selector;
  std::string html;
  std::string expected_ids;
};

void expect_document_matches(const Case& c) {
  const Document document = Document::parse(c.html);
  EXPECT_EQ(matched_ids(select_all(document, compiled(c.selector))), c.expected_ids)
      << c.selector << " on " << c.html;
}

TEST(HtmlSelector, SimpleSelectorsMatchAsBrowsersDo) {
  const Case cases[] = {
      {"span", "<span id=a></span><b id=b></b>", "a"},
      {"SPAN", "<span id=a></span>", "a"},
      {"*", "<p id=a></p>", "? ? ? a"},  // html, head and body carry no id
      {"#x", "<p id=x></p><p id=xy></p>", "x"},
      {".c", "<p id=a class='b c d'></p><p id=b class=cd></p><p id=c class='\tc\n'></p>", "a c"},
      {".C", "<!DOCTYPE html><p id=a class=c></p>", ""},
      {".c", "<p id=a class='xc c'></p><p id=b class='c-x cx'></p>", "a"},
      {"my-widget", "<my-widget id=a></my-widget><my-widgets id=b></my-widgets>", "a"},
      {"title", "<svg><title id=a></title></svg>", "a"},
      {"[title]", "<a id=a title></a><a id=b></a>", "a"},
      {"[TITLE]", "<a id=a title=x></a>", "a"},
      {"[value='1']", "<input id=a value=1><input id=b value=' 1'>", "a"},
      {"[value=\"1\"]", "<input id=a value=1>", "a"},
      {"[value=x1]", "<input id=a value=x1><input id=b value=X1>", "a"},
      {"[method='post']", "<form id=a method=post></form><form id=b method=POST></form>", "a"},
      {"[method='post' i]", "<form id=a method=post></form><form id=b method=POST></form>", "a b"},
      {"[method='post' I]", "<form id=a method=PoSt></form>", "a"},
      {"[method='post' s]", "<form id=a method=POST></form>", ""},
      {"[title='a\\'b']", "<a id=a title=\"a'b\"></a>", "a"},
      {"[title='\\e4 x']", "<a id=a title=\"\xc3\xa4x\"></a>", "a"},
      {"[title=a\\]]", "<a id=a title=\"a]\"></a>", "a"},
      {"#\\31 a", "<a id=1a></a>", "1a"},
      {".mb-15.p-0", "<b id=a class='p-0 mb-15'></b><b id=b class=mb-15></b>", "a"},
      {"p:not(.x)", "<p id=a class=x></p><p id=b></p>", "b"},
      {"p:not(.x, .y)", "<p id=a class=x></p><p id=b class=y></p><p id=c></p>", "c"},
      {"p:not(div > p)", "<div><p id=a></p></div><p id=b></p>", "b"},
      {":scope", "<html id=a><p></p>", "a"},
  };
  for (const Case& c : cases) expect_document_matches(c);
}

TEST(HtmlSelector, CombinatorsMatchAsBrowsersDo) {
  const Case cases[] = {
      {"div p", "<div><section><p id=a></p></section></div><p id=b></p>", "a"},
      {"div > p", "<div><p id=a></p><section><p id=b></p></section></div>", "a"},
      {"h1 + p", "<h1></h1><p id=a></p><p id=b></p>", "a"},
      {"h1 + p", "<h1></h1>text<!-- c --><p id=a></p>", "a"},
      {"h1 ~ p", "<p id=a></p><h1></h1><p id=b></p><span></span><p id=c></p>", "b c"},
      {"div section p", "<div><section><div><p id=x></p></div></section></div><section><p id=y></p></section>", "x"},
      {"div>p+p~span", "<div><p></p><p></p><i></i><span id=a></span></div><span id=b></span>", "a"},
      {"span, b", "<b id=a></b><span id=b></span><i></i><b id=c></b>", "a b c"},
      {"span, span.x", "<span id=a class=x></span>", "a"},
      {"  div   >   p  ", "<div><p id=a></p></div>", "a"},
  };
  for (const Case& c : cases) expect_document_matches(c);
}

TEST(HtmlSelector, QuirksModeMatchesIdsAndClassesIgnoringCase) {
  expect_document_matches({".Box", "<p id=a class=box></p>", "a"});
  expect_document_matches({".Box", "<!DOCTYPE html><p id=a class=box></p>", ""});
}

// Every selector the portal pages are read with, each on a page shaped like the portal's
// and on a near miss.
TEST(HtmlSelector, PortalSelectors) {
  const Case cases[] = {
      {".warning-msg-box .waring-text .warning-items .warning-item",
       "<div class=warning-msg-box><div class=waring-text><ul class=warning-items>"
       "<li class=warning-item id=a>x</li></ul></div></div>"
       "<div class=waring-text><ul class=warning-items><li class=warning-item id=b></li></ul></div>",
       "a"},
      {"form[name='formLogout'][method='post' i][action='/']",
       "<form id=a name=formLogout method=POST action=/></form>"
       "<form id=b name=formLogout method=post action=/x></form>"
       "<form id=c name=formlogout method=post action=/></form>",
       "a"},
      {"input[name='DoLogOut'][value='1']",
       "<input id=a name=DoLogOut value=1><input id=b name=DoLogOut value=0>", "a"},
      {"input[name='LogOut'][value='Abmelden']",
       "<input id=a name=LogOut value=Abmelden><input id=b name=LogOut value=abmelden>", "a"},
      {".tracking-order-container h1", "<div class=tracking-order-container><div><h1 id=a></h1></div></div><h1 id=b></h1>", "a"},
      {".tracking-order-container form#orderSearchForm[method='post' i][action='/konto_tracking.htm']",
       "<div class=tracking-order-container><form id=orderSearchForm method=Post action=/konto_tracking.htm>"
       "</form></div>",
       "orderSearchForm"},
      {".order-label-value-container .clearfix",
       "<div class=order-label-value-container><div id=a class='clearfix x'></div><div><p id=b class=clearfix></p>"
       "</div></div><div id=c class=clearfix></div>",
       "a b"},
      {".tracking-order-items .col-4",
       "<div class='row tracking-order-items'><div id=a class=col-4></div><div id=b class=col-40></div></div>", "a"},
      {".order-action-links a[title='Auftragsdetails ansehen'][href]",
       "<div class=order-action-links><a id=a title='Auftragsdetails ansehen' href=/x></a>"
       "<a id=b title='Auftragsdetails ansehen'></a><a id=c title='Details' href=/y></a></div>",
       "a"},
      {".tracking-order-pagination .pagination a[href]",
       "<div class=tracking-order-pagination><ul class=pagination><li><a id=a href=#></a></li>"
       "<li><a id=b></a></li></ul></div>",
       "a"},
      {".tracking-order-pagination .pagination a[href]:not(.disable-paginate) i.fa-chevron-right",
       "<div class=tracking-order-pagination><ul class=pagination>"
       "<li><a class=disable-paginate href=#><i id=a class='fas fa-chevron-right'></i></a></li>"
       "<li><a href=?page=2><i id=b class='fas fa-chevron-right'></i><i id=c class=fa-chevron-left></i></a></li>"
       "</ul></div>",
       "b"},
      {".tracking-order-container > .row > .col-12 > .order-filter ~ .mt-20",
       "<div class=tracking-order-container><div class=row><div class=col-12>"
       "<div class=mt-20 id=a></div><div class=order-filter></div><p></p><div id=b class=mt-20></div>"
       "<div><div id=c class=mt-20></div></div></div></div>"
       "<div class=row><div class=col-12><div class=order-filter></div><div id=d class=mt-20></div></div></div>"
       "</div><div class=row><div class=col-12><div class=order-filter></div><div id=e class=mt-20></div></div></div>",
       "b d"},
      {".order-action-links.mt-25",
       "<div id=a class='order-action-links mt-25'></div><div id=b class=order-action-links></div>", "a"},
      {"i.fas.fa-envelope-open-text",
       "<i id=a class='fas fa-envelope-open-text'></i><span id=b class='fas fa-envelope-open-text'></span>", "a"},
      {".tracking-order-container .order-filter",
       "<div class=tracking-order-container><div id=a class='order-filter mb-10'></div></div><div class=order-filter></div>",
       "a"},
      {".tracking-order-body", "<div id=a class='tracking-order-body'></div><div class='tracking-order-body-x'></div>", "a"},
      {".order-label", "<span id=a class='order-label float-left'></span><span class=order-labels></span>", "a"},
      {".order-value", "<span id=a class='order-value'></span><span class=order-label></span>", "a"},
      {"i.fa-chevron-right", "<i id=a class='fas fa-chevron-right'></i><b class=fa-chevron-right></b>", "a"},
      {"span", "<span id=a><span id=b></span></span><b></b>", "a b"},
      {"i.preliminary-invoice-icon img",
       "<i class=preliminary-invoice-icon><img id=a src=x.png></i><img id=b>", "a"},
  };
  for (const Case& c : cases) expect_document_matches(c);
}

TEST(HtmlSelector, WithinAnElementOnlyDescendantsAreResults) {
  const Document document = Document::parse(
      "<div id=area class='order-action-links mt-25'>"
      "<button id=b1 class='remove-hover-effect mb-15 p-0'><span id=s1>x</span></button>"
      "<div><button id=nested class='remove-hover-effect mb-15 p-0'></button></div>"
      "<button id=b2 class='remove-hover-effect mb-15 p-0 extra'></button>"
      "<button id=b3 class='remove-hover-effect mb-15'></button>"
      "</div><span id=outside></span>");
  const Element area = *select_first(document, compiled(".order-action-links.mt-25"));

  const Selector buttons = compiled(":scope > button.remove-hover-effect.mb-15.p-0");
  EXPECT_EQ(matched_ids(select_all(area, buttons)), "b1 b2");
  EXPECT_EQ(matched_ids(select_all(document, buttons)), "");  // :scope is the root element

  // The selector is matched in the whole document: its first part may lie above the scope,
  // and the scope itself is never a result.
  EXPECT_EQ(matched_ids(select_all(area, compiled("div span"))), "s1");
  EXPECT_EQ(matched_ids(select_all(area, compiled(".order-action-links"))), "");
  EXPECT_EQ(matched_ids(select_all(area, compiled(":scope span"))), "s1");
  EXPECT_EQ(matched_ids(select_all(area, compiled("span, button"))), "b1 s1 nested b2 b3");

  EXPECT_EQ(select_first(area, compiled("button"))->attribute("id"), "b1");
  EXPECT_FALSE(select_first(area, compiled("p")).has_value());
  EXPECT_FALSE(select_first(document, compiled("p")).has_value());
}

TEST(HtmlSelector, InvalidSelectorsAreErrors) {
  const struct {
    std::string selector;
    SelectorError::Kind kind;
  } cases[] = {
      {"", SelectorError::Kind::Syntax},
      {"   ", SelectorError::Kind::Syntax},
      {"a,", SelectorError::Kind::Syntax},
      {",a", SelectorError::Kind::Syntax},
      {"a >", SelectorError::Kind::Syntax},
      {"> a", SelectorError::Kind::Syntax},
      {"a > > b", SelectorError::Kind::Syntax},
      {".", SelectorError::Kind::Syntax},
      {"#1a", SelectorError::Kind::Syntax},
      {"[", SelectorError::Kind::Syntax},
      {"[a", SelectorError::Kind::Syntax},
      {"[a=]", SelectorError::Kind::Syntax},
      {"[a='b]", SelectorError::Kind::Syntax},
      {"[a='b' x]", SelectorError::Kind::Syntax},
      {"[a=1]", SelectorError::Kind::Syntax},
      {":not(a", SelectorError::Kind::Syntax},
      {":not()", SelectorError::Kind::Syntax},
      {"a)", SelectorError::Kind::Syntax},
      {"[a^='b']", SelectorError::Kind::Unsupported},
      {"a:hover", SelectorError::Kind::Unsupported},
      {"a::before", SelectorError::Kind::Unsupported},
      {":has(a)", SelectorError::Kind::Unsupported},
      {"svg|a", SelectorError::Kind::Unsupported},
      {":not(:not(:not(:not(:not(:not(:not(:not(:not(a)))))))))", SelectorError::Kind::TooComplex},
  };
  for (const auto& c : cases) {
    const auto selector = Selector::compile(c.selector);
    ASSERT_FALSE(selector.has_value()) << c.selector;
    EXPECT_EQ(selector.error().kind(), c.kind) << c.selector;
    EXPECT_FALSE(selector.error().message().empty());
  }
  std::string long_chain = "a";
  for (int i = 0; i < 100; ++i) long_chain += " a";
  EXPECT_EQ(Selector::compile(long_chain).error().kind(), SelectorError::Kind::TooComplex);
}

}  // namespace
}  // namespace tavrell_downloader::web::html
