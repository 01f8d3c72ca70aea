// Resolving and origin-checking the links of portal pages: the work done for every order
// row and pagination link of the overview.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "web/url/url.hpp"

namespace {

using tavrell_downloader::web::url::Url;

constexpr std::size_t link_count = 10000;

std::vector<std::string> portal_links() {
  std::vector<std::string> links;
  links.reserve(link_count);
  for (std::size_t i = 0; i < link_count; ++i) {
    if (i % 2 == 0) {
      links.push_back("/konto_tracking_detail.htm?nId=" + std::to_string(100000 + i));
    } else {
      links.push_back("konto_tracking.htm?limit=50&page=" + std::to_string(i % 200));
    }
  }
  return links;
}

// Absolute links whose hosts need the full IDNA mapping, the slow path of host parsing.
std::vector<std::string> idn_links() {
  std::vector<std::string> links;
  links.reserve(link_count);
  for (std::size_t i = 0; i < link_count; ++i) {
    links.push_back("https://www.t\u00e4vrell" + std::to_string(i % 100) +
                    ".de/konto_tracking.htm?nId=" + std::to_string(i));
  }
  return links;
}

void resolve_and_check(benchmark::State& state, const std::vector<std::string>& links) {
  const Url base = *Url::parse("https://www.tavrell.de/konto_tracking.htm");
  const auto base_origin = base.origin();
  for (auto _ : state) {
    std::size_t same_origin = 0;
    for (const auto& link : links) {
      const auto url = Url::parse(link, &base);
      if (url && url->origin() == base_origin) ++same_origin;
    }
    benchmark::DoNotOptimize(same_origin);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * links.size()));
}

void BM_ResolvePortalLinks(benchmark::State& state) { resolve_and_check(state, portal_links()); }
BENCHMARK(BM_ResolvePortalLinks)->Unit(benchmark::kMillisecond);

void BM_ResolveIdnLinks(benchmark::State& state) { resolve_and_check(state, idn_links()); }
BENCHMARK(BM_ResolveIdnLinks)->Unit(benchmark::kMillisecond);

}  // namespace
