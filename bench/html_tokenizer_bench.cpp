// The HTML tokenizer alone: throughput on a realistic ~100 KB page beside memchr scanning
// the same bytes (the floor: every tokenizer reads each byte at least once), and on hostile
// pages at three sizes ten times apart, whose time must grow no faster than their size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include <fmt/format.h>

#include "web/html/tokenizer.hpp"

namespace {

using namespace tavrell_downloader::web::html;

// A shop page of about 100 KB: head with inline script and style, navigation, a table of
// orders with links and references, and a footer.
std::string realistic_page() {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n<title>Meine Bestellungen &ndash; "
      "Druckerei</title>\n<style>\n.order-row td { padding: 4px 8px; } .order-row:hover { background: #eef; }\n"
      "</style>\n<script>\nvar tracking = { page: 'orders', items: [] };\nfor (var i = 0; i < 3; i++) { "
      "if (i < 2 && tracking.page) { tracking.items.push('<li>' + i + '</li>'); } }\n</script>\n</head>\n<body>\n";
  html += "<nav class=\"main-nav\"><ul>\n";
  for (int i = 0; i < 60; ++i) {
    html += fmt::format("  <li class=\"menu-entry\"><a href=\"/produkte/kategorie-{0}.html?ref=nav&amp;pos={0}\" "
                        "title=\"Produkte der Kategorie {0}\">Kategorie {0}</a></li>\n", i);
  }
  html += "</ul></nav>\n<main>\n<table class=\"orders\">\n<thead><tr><th>Auftrag</th><th>Datum</th><th>Betrag</th>"
          "<th>Rechnung</th></tr></thead>\n<tbody>\n";
  for (int i = 0; html.size() < 90'000; ++i) {
    html += fmt::format(
        "<tr class=\"order-row\" data-order-id=\"{0}\">\n  <td><a href=\"/konto/auftrag.html?id={0}&amp;ansicht=details\">"
        "Auftrag Nr. {0}</a></td>\n  <td>{1:02}.{2:02}.2024</td>\n  <td class=\"amount\">{3},{4:02}&nbsp;&euro;</td>\n"
        "  <td><a class=\"btn btn-small\" onclick=\"openInvoice('{0}', 'RE-{0}'); return false;\" href=\"#\">"
        "Rechnung &bdquo;RE-{0}&ldquo; herunterladen</a> <!-- Rechnung {0} --></td>\n</tr>\n",
        100000 + i, i % 28 + 1, i % 12 + 1, 10 + i * 7 % 900, i * 13 % 100);
  }
  html += "</tbody>\n</table>\n</main>\n<footer><p>Gr&uuml;&szlig;e aus der Druckerei &copy; 2024</p>\n";
  for (int i = 0; i < 20; ++i) html += fmt::format("<a href=\"/info/seite-{0}.html\">Information {0}</a>\n", i);
  return html + "</footer>\n</body>\n</html>\n";
}

std::size_t tokenize(const std::string& page) {
  Tokenizer tokenizer(page);
  std::size_t tokens = 0;
  while (tokenizer.next().kind != TokenKind::EndOfFile) ++tokens;
  return tokens;
}

void BM_TokenizeRealisticPage(benchmark::State& state) {
  const std::string page = realistic_page();
  for (auto _ : state) benchmark::DoNotOptimize(tokenize(page));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["page_bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_TokenizeRealisticPage);

void BM_MemchrFloorRealisticPage(benchmark::State& state) {
  const std::string page = realistic_page();
  for (auto _ : state) {
    std::size_t tags = 0;
    for (const char* at = page.data(); (at = static_cast<const char*>(std::memchr(at, '<', page.data() + page.size() - at)));
         ++at) {
      ++tags;
    }
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MemchrFloorRealisticPage);

std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size());
  while (out.size() < bytes) out += unit;
  return out;
}

// Hostile shapes, each filled to the benchmark's size in bytes.
std::string hostile_page(int shape, std::size_t bytes) {
  switch (shape) {
    case 0: return "<a title=\"" + repeated("x&amp;y ", bytes) + "\">";  // one huge attribute value
    case 1: return "<!--" + repeated("- -<!-x", bytes) + "-->";           // one huge comment
    case 2: return "<a " + repeated("b=1 ", bytes) + ">";                 // one tag, every attribute a duplicate
    case 3: return "<a " + repeated("b", bytes) + "=1 c" + repeated("c", bytes) + ">";  // huge names
    default: return "<script>" + repeated("<!--<script>-</script>", bytes);  // escapes in script data
  }
}

void BM_TokenizeHostile(benchmark::State& state) {
  static constexpr const char* names[] = {"attribute_value", "comment", "duplicate_attributes", "long_names",
                                          "script_escapes"};
  const auto shape = static_cast<int>(state.range(0));
  const std::string page = hostile_page(shape, static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    Tokenizer tokenizer(page);
    bool switched = false;
    for (;;) {
      const Token& token = tokenizer.next();
      if (token.kind == TokenKind::EndOfFile) break;
      if (!switched && token.kind == TokenKind::StartTag && token.name == "script") {
        tokenizer.switch_to(TokenizerState::ScriptData);
        switched = true;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.SetLabel(names[shape]);
}
BENCHMARK(BM_TokenizeHostile)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {10'000, 100'000, 1'000'000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
