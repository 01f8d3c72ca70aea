// Compiles the input as a selector and, when it compiles, matches it on a fixed page, on
// the whole document and within each element.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/html/document.hpp"
#include "web/html/select.hpp"
#include "web/html/selector.hpp"

using namespace tavrell_downloader::web::html;

namespace {

const Document& page() {
  static const Document document = Document::parse(
      "<!DOCTYPE html><html><body><div class='warning-msg-box'><div class='waring-text'>"
      "<ul class='warning-items'><li class='warning-item'>Fehler</li></ul></div></div>"
      "<form name='formLogout' method='POST' action='/'><input name='DoLogOut' value='1'>"
      "<input name='LogOut' value='Abmelden'></form><span>Sie sind angemeldet</span><b>x</b>"
      "<div class='tracking-order-container'><div class='row'><div class='col-12'><h1>Meine Bestellungen</h1>"
      "<div class='order-filter'></div><p></p><div class='mt-20'><h1>ERGEBNISSE (0)</h1></div></div></div>"
      "<div class='tracking-order-body'><div class='order-label-value-container'><div class='clearfix'>"
      "<span class='order-label'>Bestell-Nr.:</span><span class='order-value'>1</span></div></div>"
      "<div class='order-action-links mt-25'><button class='remove-hover-effect mb-15 p-0' "
      "onclick=\"showRechnung('R-1', '')\"><i class='fas fa-envelope-open-text'></i><span>Rechnung aufrufen</span>"
      "</button></div></div></div><template><p id=t></p></template><svg><circle r=1 /></svg></body></html>");
  return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto selector = Selector::compile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!selector) {
    if (selector.error().message().empty()) __builtin_trap();
    return 0;
  }
  const Document& document = page();
  const auto all = select_all(document, *selector);
  const auto first = select_first(document, *selector);
  if (first.has_value() != !all.empty() || (first && !(*first == all.front()))) __builtin_trap();
  for (const Element& element : select_all(document, *Selector::compile("*"))) {
    select_all(element, *selector);
  }
  return 0;
}
