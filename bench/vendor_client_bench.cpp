#include "portal/test_portal.hpp"
#include "vendor/vendor_client.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

// How fast a response body streams through the client, and how little of it is held: the
// peak resident size of the whole process (the test portal included) is reported beside
// the throughput.
namespace tavrell_downloader::vendor {
namespace {

using namespace std::chrono_literals;

// The process's peak resident set size in KiB, from /proc; 0 where there is none.
double peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6));
  }
  return 0;
}

// One order with one invoice of `size` bytes, which the portal produces piece by piece, so
// that the process's memory shows what the client holds.
test_portal::Model model_with_invoice(std::uint64_t size) {
  test_portal::Order order{"A-1", "J-1", std::chrono::year(2024) / 5 / 1, std::nullopt, "Versendet",
                           "n1", {{"inv-1", "R-1", test_portal::InvoiceKind::Final, size}}};
  test_portal::Model model;
  model.accounts.push_back({"4711", "kunde@example.com", "geheim", {order}});
  return model;
}

void stream_body(benchmark::State& state, bool https) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1024 * 1024;
  test_portal::TestPortal portal(model_with_invoice(size), {.https = https});
  const auto client =
      VendorClient::with_test_settings(
          web::url::Url::parse(portal.base_url()).value(),
          {.extra_ca_file = https ? std::optional<std::filesystem::path>(test_portal::TestPortal::ca_file())
                                  : std::nullopt,
           .total_timeout = 60s,
           .connect_timeout = 10s,
           .request_interval = 0ms})
          .value();
  if (!client.login({"4711", "geheim"})) {
    state.SkipWithError("sign-in failed");
    return;
  }
  const auto url = web::url::Url::parse("/auftrag_rechnung.htm?j=inv-1", &client.base_url()).value();
  std::size_t largest_piece = 0;
  for (auto _ : state) {
    auto response = client.send_request({.url = url});
    if (!response) {
      state.SkipWithError("request failed");
      return;
    }
    std::size_t total = 0;
    while (true) {
      auto piece = response->next_chunk();
      if (!piece) {
        state.SkipWithError("body failed");
        return;
      }
      if (!*piece) break;
      total += (*piece)->size();
      largest_piece = std::max(largest_piece, (*piece)->size());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["largest_piece_bytes"] = static_cast<double>(largest_piece);
  state.counters["peak_rss_kib"] = peak_resident_kib();
}

void BM_StreamBodyHttp(benchmark::State& state) { stream_body(state, false); }
void BM_StreamBodyHttps(benchmark::State& state) { stream_body(state, true); }

BENCHMARK(BM_StreamBodyHttp)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamBodyHttps)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrell_downloader::vendor
