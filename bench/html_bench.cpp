// Parsing, querying and reading texts of pages shaped like the portal's order overview
// (50 rows) and order detail page, the way the portal code reads them; the parser's
// throughput and peak heap, and its time (and on pages of open formatting elements, its peak
// heap) on hostile pages at three sizes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <new>
#include <string>

#ifdef TAVRELL_BENCH_WITH_GUMBO
#include <gumbo.h>
#endif

#include <fmt/format.h>

#include "support/hostile_html.hpp"
#include "web/encoding/decode.hpp"
#include "web/html/arena.hpp"
#include "web/html/document.hpp"
#include "web/html/select.hpp"
#include "web/html/text.hpp"

// Live and peak heap bytes of this program, for the parser's peak heap. Benchmarks run on
// one thread.
std::size_t live_heap_bytes = 0;
std::size_t peak_heap_bytes = 0;

void* counted_allocation(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  live_heap_bytes += malloc_usable_size(memory);
  peak_heap_bytes = std::max(peak_heap_bytes, live_heap_bytes);
  return memory;
}

void counted_release(void* memory) {
  if (memory == nullptr) return;
  live_heap_bytes -= malloc_usable_size(memory);
  std::free(memory);
}

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* memory) noexcept { counted_release(memory); }
void operator delete[](void* memory) noexcept { counted_release(memory); }
void operator delete(void* memory, std::size_t) noexcept { counted_release(memory); }
void operator delete[](void* memory, std::size_t) noexcept { counted_release(memory); }

namespace {

using namespace tavrell_downloader::web;
using namespace tavrell_downloader::web::html;

std::string page_header() {
  std::string html =
      "<!DOCTYPE html><html lang=\"de\"><head><meta charset=\"utf-8\"><title>Tavrell</title>"
      "<link rel=\"stylesheet\" href=\"/css/app.css\"><script>window.dataLayer = window.dataLayer || [];"
      "function gtag(){dataLayer.push(arguments);} if (a < b && c > d) { gtag('js', new Date()); }</script>"
      "</head><body><header class=\"header\"><nav class=\"navbar\"><ul class=\"nav\">";
  for (int i = 0; i < 40; ++i) {
    html += fmt::format("<li class=\"nav-item\"><a class=\"nav-link\" href=\"/kategorie_{0}.htm\">Kategorie {0}</a></li>", i);
  }
  html +=
      "</ul></nav><div class=\"account-status\"><i class=\"fas fa-user\"></i> <span>Sie sind angemeldet</span>"
      "<form name=\"formLogout\" method=\"POST\" action=\"/\"><input type=\"hidden\" name=\"DoLogOut\" value=\"1\">"
      "<input type=\"submit\" class=\"btn btn-link\" name=\"LogOut\" value=\"Abmelden\"></form></div></header>";
  return html;
}

std::string page_footer() {
  std::string html = "<footer class=\"footer\"><div class=\"row\">";
  for (int i = 0; i < 30; ++i) {
    html += fmt::format("<div class=\"col-3\"><a href=\"/info_{0}.htm\">Information {0}</a><p>Text &amp; mehr</p></div>", i);
  }
  return html + "</div></footer></body></html>";
}

std::string pagination() {
  return "<div class=\"tracking-order-pagination\"><ul class=\"pagination\">"
         "<li><a class=\"disable-paginate\" href=\"#\"><i class=\"fas fa-chevron-left\"></i></a></li>"
         "<li class=\"active\"><a href=\"#\">1</a></li><li><a href=\"/konto_tracking.htm?page=2&amp;limit=50\">2</a></li>"
         "<li><a href=\"/konto_tracking.htm?page=2&amp;limit=50\"><i class=\"fas fa-chevron-right\"></i></a></li>"
         "</ul></div>";
}

std::string label_value(std::string_view label, std::string_view value) {
  return fmt::format(
      "<div class=\"clearfix\"><div class=\"order-label float-left\">{}:</div>"
      "<div class=\"order-value float-right\">\n  {}\n</div></div>",
      label, value);
}

std::string order_row(int i) {
  std::string html = "<div class=\"tracking-order-body mb-20\"><div class=\"row tracking-order-items\">";
  const char* columns[][2] = {{"Auftragsstatus", "Versendet"}, {"Versandart", "Standard"}, {"Zahlung", "Rechnung"}};
  for (const auto& column : columns) {
    html += fmt::format(
        "<div class=\"col-4\"><span class=\"order-label\">{}:</span><span class=\"order-value\">{}</span></div>",
        column[0], column[1]);
  }
  html += "</div><div class=\"order-label-value-container\">";
  html += label_value("Bestell-Nr.", fmt::format("B-2024-{:06}", 500000 - i));
  html += label_value("Auftrags-Nr.", fmt::format("{}", 9000000 - i));
  html += label_value("Eingangsdatum", fmt::format("{:02}.{:02}.2024", 28 - i / 2 % 28, 12 - i / 56));
  html += label_value("Referenz", i % 3 == 0 ? "" : fmt::format("Projekt &quot;{}&quot;", i));
  html += label_value("Produkt", "Flyer DIN A5, 4/4-farbig, 135 g/m&sup2; Bilderdruck gl&auml;nzend");
  html += label_value("Auflage", "2.500 St&uuml;ck");
  html += fmt::format(
      "</div><div class=\"order-action-links\"><a class=\"btn\" title=\"Auftragsdetails ansehen\" "
      "href=\"/konto_tracking_detail.htm?nId={0}\">Details</a> <a class=\"btn\" href=\"/nachbestellen.htm?nId={0}\">"
      "Nachbestellen</a></div></div>",
      700000 + i);
  return html;
}

std::string overview_page(int rows = 50) {
  std::string html = page_header();
  html +=
      "<main><div class=\"container tracking-order-container\"><div class=\"row\"><div class=\"col-12\">"
      "<h1>Meine Bestellungen</h1><form id=\"orderSearchForm\" method=\"post\" action=\"/konto_tracking.htm\">"
      "<input type=\"text\" name=\"search\" placeholder=\"Auftragsnummer\"><button type=\"submit\">Suchen</button></form>"
      "<div class=\"order-filter\"><select name=\"zeitraum\"><option>30 Tage</option><option>Alle</option></select></div>";
  html += pagination();
  for (int i = 0; i < rows; ++i) html += order_row(i);
  html += pagination();
  html += "</div></div></div></main>";
  return html + page_footer();
}

std::string invoice_button(std::string_view icon, std::string_view caption, std::string_view onclick) {
  return fmt::format(
      "<button type=\"button\" class=\"remove-hover-effect mb-15 p-0\" onclick=\"{}\">{}<span>{}</span></button>",
      onclick, icon, caption);
}

std::string detail_page() {
  std::string html = page_header();
  html += "<main><div class=\"container\"><h1>Auftragsdetails</h1><div class=\"order-label-value-container\">";
  for (int i = 0; i < 20; ++i) html += label_value(fmt::format("Feld {}", i), fmt::format("Wert {}", i));
  html += "</div><div class=\"order-action-links mt-25\">";
  html += invoice_button("<i class=\"fas fa-envelope-open-text\"></i>", "Rechnung aufrufen",
                         "showRechnung('R-2024-1001', '')");
  html += invoice_button("<i class=\"preliminary-invoice-icon\"><img src=\"/img/vorl.svg\" alt=\"\"></i>",
                         "vorl&auml;ufige Rechnung aufrufen", "showRechnung('V-2024-1001', '')");
  html += invoice_button("<i class=\"fas fa-redo\"></i>", "Nachbestellen", "reorder(700001)");
  html += invoice_button("<i class=\"fas fa-download\"></i>", "Druckdaten herunterladen", "download(700001)");
  html += "</div></div></main>";
  return html + page_footer();
}

Selector compiled(std::string_view text) { return *Selector::compile(text); }

// What every portal page is checked for: the rejection warning, the signed-in status and
// the logout form.
bool signed_in(const Document& document) {
  static const Selector warnings = compiled(".warning-msg-box .waring-text .warning-items .warning-item");
  static const Selector status = compiled("span, b");
  static const Selector logout = compiled("form[name='formLogout'][method='post' i][action='/']");
  static const Selector flag = compiled("input[name='DoLogOut'][value='1']");
  static const Selector button = compiled("input[name='LogOut'][value='Abmelden']");
  for (const Element& item : select_all(document, warnings)) {
    if (concatenated_text(item) == "rejected") return false;
  }
  bool found = false;
  for (const Element& element : select_all(document, status)) {
    if (concatenated_text(element) == "Sie sind angemeldet") {
      found = true;
      break;
    }
  }
  if (!found) return false;
  for (const Element& form : select_all(document, logout)) {
    if (select_first(form, flag) && select_first(form, button)) return true;
  }
  return false;
}

// A label's text without its colon, as the portal code compares labels.
std::string label_text(Element label) {
  std::string text = spaced_text(label);
  while (!text.empty() && text.back() == ':') text.pop_back();
  return collapse_whitespace(text);
}

std::string field(Element row, std::string_view label) {
  static const Selector pairs = compiled(".order-label-value-container .clearfix");
  static const Selector label_selector = compiled(".order-label");
  static const Selector value_selector = compiled(".order-value");
  for (const Element& pair : select_all(row, pairs)) {
    const auto label_element = select_first(pair, label_selector);
    if (!label_element || label_text(*label_element) != label) continue;
    const auto value = select_first(pair, value_selector);
    if (value) {
      std::string text = spaced_text(*value);
      if (!text.empty()) return text;
    }
  }
  return {};
}

std::size_t read_overview(const Document& document) {
  static const Selector container = compiled(".tracking-order-container");
  static const Selector heading = compiled(".tracking-order-container h1");
  static const Selector rows = compiled(".tracking-order-body");
  static const Selector columns = compiled(".tracking-order-items .col-4");
  static const Selector label = compiled(".order-label");
  static const Selector value = compiled(".order-value");
  static const Selector detail = compiled(".order-action-links a[title='Auftragsdetails ansehen'][href]");
  static const Selector pages = compiled(".tracking-order-pagination .pagination a[href]");
  static const Selector next = compiled("i.fa-chevron-right");
  static const Selector empty = compiled(".tracking-order-container > .row > .col-12 > .order-filter ~ .mt-20");
  std::size_t read = signed_in(document) ? 1 : 0;
  read += select_first(document, container) && select_first(document, heading) ? 1 : 0;
  for (const Element& row : select_all(document, rows)) {
    for (const char* name : {"Bestell-Nr.", "Auftrags-Nr.", "Eingangsdatum", "Referenz"}) read += field(row, name).size();
    for (const Element& column : select_all(row, columns)) {
      const auto column_label = select_first(column, label);
      if (column_label && label_text(*column_label) == "Auftragsstatus") {
        read += spaced_text(*select_first(column, value)).size();
        break;
      }
    }
    read += select_first(row, detail)->attribute("href")->size();
  }
  for (const Element& link : select_all(document, pages)) read += select_first(link, next) ? 1 : 0;
  read += select_all(document, empty).size();
  return read;
}

std::size_t read_detail(const Document& document) {
  static const Selector areas = compiled(".order-action-links.mt-25");
  static const Selector buttons = compiled(":scope > button.remove-hover-effect.mb-15.p-0");
  static const Selector final_icon = compiled("i.fas.fa-envelope-open-text");
  static const Selector preliminary_icon = compiled("i.preliminary-invoice-icon img");
  static const Selector captions = compiled("span");
  std::size_t read = signed_in(document) ? 1 : 0;
  for (const Element& area : select_all(document, areas)) {
    for (const Element& button : select_all(area, buttons)) {
      if (!select_first(button, final_icon) && !select_first(button, preliminary_icon)) continue;
      for (const Element& caption : select_all(button, captions)) {
        const std::string text = spaced_text(caption);
        if (text == "Rechnung aufrufen" || text == "vorl\u00e4ufige Rechnung aufrufen") {
          read += button.attribute("onclick")->size();
        }
      }
    }
  }
  return read;
}

void BM_ParseOverview(benchmark::State& state) {
  const std::string html = overview_page();
  for (auto _ : state) benchmark::DoNotOptimize(Document::parse(html).root());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["nodes"] = static_cast<double>(Document::parse(html).tree().nodes.size());
}

// Everything the portal code does with one overview page: parse, query and read texts.
void BM_ReadOverview(benchmark::State& state) {
  const std::string html = overview_page();
  for (auto _ : state) benchmark::DoNotOptimize(read_overview(Document::parse(html)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["page_bytes"] = static_cast<double>(html.size());
}

void BM_QueryOverview(benchmark::State& state) {
  const Document document = Document::parse(overview_page());
  for (auto _ : state) benchmark::DoNotOptimize(read_overview(document));
}

void BM_ReadDetail(benchmark::State& state) {
  const std::string html = detail_page();
  for (auto _ : state) benchmark::DoNotOptimize(read_detail(Document::parse(html)));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["page_bytes"] = static_cast<double>(html.size());
}

void BM_DecodeOverview(benchmark::State& state) {
  const std::string html = overview_page();
  for (auto _ : state) benchmark::DoNotOptimize(encoding::decode_html_body("text/html; charset=UTF-8", html));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

// Registered first, so that it runs before any other parse has filled the parser's pool of
// spare memory blocks: the peak includes every block the parse takes.
void BM_PeakHeapOverview(benchmark::State& state) {
  const std::string html = overview_page();
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t before = live_heap_bytes;
    peak_heap_bytes = before;
    benchmark::DoNotOptimize(Document::parse(html).root());
    peak = std::max(peak, peak_heap_bytes - before);
  }
  state.counters["page_bytes"] = static_cast<double>(html.size());
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_page_byte"] = static_cast<double>(peak) / static_cast<double>(html.size());
}
BENCHMARK(BM_PeakHeapOverview)->Iterations(1);

// A realistic page of about 100 KB, and a scan of the same bytes for '<' as the floor no
// parser gets below.
const std::string& realistic_page() {
  static const std::string html = overview_page(59);
  return html;
}

void BM_ParseRealisticPage(benchmark::State& state) {
  const std::string& html = realistic_page();
  for (auto _ : state) benchmark::DoNotOptimize(Document::parse(html).root());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["page_bytes"] = static_cast<double>(html.size());
}

void BM_ScanRealisticPageWithMemchr(benchmark::State& state) {
  const std::string& html = realistic_page();
  for (auto _ : state) {
    std::size_t tags = 0;
    for (const char* at = html.data(); (at = static_cast<const char*>(std::memchr(at, '<', html.data() + html.size() - at)));
         ++at) {
      ++tags;
    }
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

#ifdef TAVRELL_BENCH_WITH_GUMBO
// gumbo, the parser this program used before, on the same pages: parse and free only.
void parse_with_gumbo(const std::string& html) {
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  benchmark::DoNotOptimize(output->root);
  gumbo_destroy_output(&options, output);
}

void BM_ParseOverviewWithGumbo(benchmark::State& state) {
  const std::string html = overview_page();
  for (auto _ : state) parse_with_gumbo(html);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_ParseRealisticPageWithGumbo(benchmark::State& state) {
  const std::string& html = realistic_page();
  for (auto _ : state) parse_with_gumbo(html);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

BENCHMARK(BM_ParseOverviewWithGumbo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseRealisticPageWithGumbo)->Unit(benchmark::kMicrosecond);
#endif

std::string repeated(std::string_view unit, std::int64_t times) {
  std::string out;
  for (std::int64_t i = 0; i < times; ++i) out += unit;
  return out;
}

// Pages built to make a parser's work grow faster than the page: the time per byte must
// stay about the same from the smallest size to the largest.
std::string hostile_page(std::int64_t kind, std::int64_t units) {
  switch (kind) {
    case 0: return repeated("<div>", units);
    case 1: return repeated("<b><p>x</b></p>", units);
    case 2: return repeated("<a><b><i>", units);
    case 3: return "<table><tr>" + repeated("x<td>", units);
    case 4: return "<p title=\"" + std::string(static_cast<std::size_t>(units) * 10, 'a') + "\">";
    default: return "<!--" + std::string(static_cast<std::size_t>(units) * 10, 'a') + "-->";
  }
}

void BM_ParseHostilePage(benchmark::State& state) {
  const std::string html = hostile_page(state.range(0), state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(Document::parse(html).root());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["page_bytes"] = static_cast<double>(html.size());
}

// Kinds: 0 nested divs, 1 misnested bold and paragraph, 2 unclosed formatting elements,
// 3 table cells with text foster-parented out of the row, 4 one long attribute value, 5 one long comment.
BENCHMARK(BM_ParseHostilePage)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1'000, 10'000, 100'000}})
    ->ArgNames({"kind", "units"})
    ->Unit(benchmark::kMillisecond);

// Holds the parser's pool of spare blocks while a parse is measured, so that the parse
// allocates every block it takes and the peak shows them.
class SpareBlocksHeld {
 public:
  SpareBlocksHeld() {
    for (int i = 0; i < 4 * 64; ++i) held_.allocate(64 * 1024);
  }

 private:
  Arena held_;
};

namespace test_support = tavrell_downloader::test_support;

// Pages that ask the parser to copy what it read again and again, most of them by leaving
// formatting elements open where its repairs would reopen them before every text. The tree
// may hold at most 2 nodes, and the parse at most 64 bytes of heap, per byte of page (plus
// 1 MiB), whatever the shape: nodes_per_byte and peak_per_page_byte show how far below that
// each stays.

void BM_ParseCopyingHostilePage(benchmark::State& state) {
  const auto& shape = test_support::hostile_page_shapes()[static_cast<std::size_t>(state.range(0))];
  const std::string html = test_support::hostile_page(shape, static_cast<std::size_t>(state.range(1)));
  std::size_t peak = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const SpareBlocksHeld held;
    const std::size_t before = live_heap_bytes;
    peak_heap_bytes = before;
    state.ResumeTiming();
    {
      const Document document = Document::parse(html);
      nodes = document.tree().nodes.size();
    }
    state.PauseTiming();
    peak = std::max(peak, peak_heap_bytes - before);
    state.ResumeTiming();
  }
  const auto page_bytes = static_cast<double>(html.size());
  state.SetLabel(std::string(shape.name));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
  state.counters["page_bytes"] = page_bytes;
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["nodes_per_byte"] = static_cast<double>(nodes) / page_bytes;
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.counters["peak_per_page_byte"] = static_cast<double>(peak) / page_bytes;
}

const auto hostile_shape_count = static_cast<std::int64_t>(test_support::hostile_page_shapes().size());

BENCHMARK(BM_ParseCopyingHostilePage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, hostile_shape_count - 1, 1), {40'000, 400'000, 4'000'000}})
    ->ArgNames({"shape", "bytes"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_ParseRealisticPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanRealisticPageWithMemchr)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseOverview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadOverview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryOverview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadDetail)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOverview)->Unit(benchmark::kMicrosecond);

}  // namespace
