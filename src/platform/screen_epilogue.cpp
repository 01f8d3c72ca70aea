#include "platform/screen_epilogue.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

namespace tavrell_downloader::platform {
namespace {

struct Epilogue {
  std::array<char, 64> bytes{};
  std::size_t size = 0;
};

// Two copies: a set fills the one not published and then publishes it, so the reader in a
// signal handler never sees a half-written copy. Process-wide by nature: a handler has no
// other way to learn what the screen needs.
std::array<Epilogue, 2> epilogues{};
constexpr int none = -1;
std::atomic<int> published{none};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void keep_screen_epilogue(std::string_view bytes) noexcept {
  if (bytes.empty()) {
    published.store(none, std::memory_order_release);
    return;
  }
  const int next = published.load(std::memory_order_relaxed) == 0 ? 1 : 0;
  Epilogue& target = epilogues[static_cast<std::size_t>(next)];
  target.size = std::min(bytes.size(), target.bytes.size() - 1);
  std::copy_n(bytes.data(), target.size, target.bytes.data());
  published.store(next, std::memory_order_release);
}

std::string_view take_screen_epilogue() noexcept {
  const int index = published.exchange(none, std::memory_order_acq_rel);
  if (index == none) return {};
  const Epilogue& epilogue = epilogues[static_cast<std::size_t>(index)];
  return {epilogue.bytes.data(), epilogue.size};
}

}  // namespace tavrell_downloader::platform
