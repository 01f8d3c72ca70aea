#include "vendor/request_pacer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace tavrell_downloader::vendor {
namespace {

using namespace std::chrono_literals;
using TimePoint = RequestPacer::Clock::time_point;

TEST(RequestPacer, SpacesScheduledStartsNotExchanges) {
  // Each step: when the caller is ready (ms after t0) and when it is scheduled to start.
  struct Step {
    int ready_ms;
    int expected_start_ms;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the first request starts at once", {{5, 5}}},
      {"a quick exchange is followed after the rest of the interval", {{0, 0}, {20, 100}}},
      {"a slow exchange is followed at once", {{0, 0}, {300, 300}}},
      {"exactly one interval later starts at once", {{0, 0}, {100, 100}}},
      {"spacing counts from the scheduled start, not from the ready time",
       {{0, 0}, {20, 100}, {130, 200}, {350, 350}, {360, 450}}},
      {"callers ready together are queued one interval apart",
       {{0, 0}, {0, 100}, {0, 200}, {0, 300}}},
  };
  for (const auto& c : cases) {
    RequestPacer pacer(100ms);
    const TimePoint t0{};
    for (const auto& step : c.steps) {
      const auto start = pacer.reserve(t0 + std::chrono::milliseconds(step.ready_ms));
      EXPECT_EQ(start, t0 + std::chrono::milliseconds(step.expected_start_ms)) << c.name;
    }
  }
}

TEST(RequestPacer, ConcurrentCallersGetDistinctSlotsOneIntervalApart) {
  RequestPacer pacer(100ms);
  const TimePoint t0{};
  std::vector<TimePoint> starts(8);
  std::vector<std::thread> callers;
  for (auto& start : starts) {
    callers.emplace_back([&pacer, &start, t0] { start = pacer.reserve(t0); });
  }
  for (auto& caller : callers) caller.join();
  std::ranges::sort(starts);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    EXPECT_EQ(starts[i], t0 + i * 100ms);
  }
}

}  // namespace
}  // namespace tavrell_downloader::vendor
