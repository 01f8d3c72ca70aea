// The program's own readers of the portal's pages, end to end (parse, check the page, read
// every row or button), on pages the test portal renders: a full overview page of 50 orders
// and a detail page with several invoice buttons.
#include <benchmark/benchmark.h>

#include <chrono>

#include "portal/pages.hpp"
#include "portal/sample_model.hpp"
#include "vendor/invoices/detail_page.hpp"
#include "vendor/orders/overview_page.hpp"
#include "web/url/url.hpp"

namespace {

using namespace tavrell_downloader;

const web::url::Url base = web::url::Url::parse("https://www.tavrell.de/").value();

test_portal::Account sample_account() {
  test_portal::SampleOptions options;
  options.today = calendar::Date{std::chrono::year{2026}, std::chrono::December, std::chrono::day{15}};
  options.orders_per_year = 60;
  return test_portal::sample_model(options).accounts.front();
}

void BM_OverviewPageOf50Orders(benchmark::State& state) {
  const auto account = sample_account();
  const auto html = test_portal::pages::overview_page(account, 1, 50);
  const auto page_url = web::url::Url::parse("konto_tracking.htm?limit=50", &base).value();
  for (auto _ : state) {
    auto page = vendor::orders::parse_order_page(html, page_url, base);
    if (!page || page->orders.size() != 50) state.SkipWithError("the overview page was not read");
    benchmark::DoNotOptimize(page);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_OverviewPageOf50Orders)->Unit(benchmark::kMillisecond);

void BM_DetailPageWithInvoiceButtons(benchmark::State& state) {
  auto account = sample_account();
  auto& order = account.orders.front();
  for (int i = 0; i < 6; ++i) {
    order.invoices.push_back({"RE-extra-" + std::to_string(i), "1-" + std::to_string(i)});
  }
  const auto html = test_portal::pages::detail_page(account, &order);
  const calendar::Date date{std::chrono::year{2026}, std::chrono::January, std::chrono::day{2}};
  for (auto _ : state) {
    auto invoices = vendor::invoices::parse_invoice_page(html, base, date);
    if (!invoices) state.SkipWithError("the detail page was not read");
    benchmark::DoNotOptimize(invoices);
  }
}
BENCHMARK(BM_DetailPageWithInvoiceButtons)->Unit(benchmark::kMillisecond);

}  // namespace
