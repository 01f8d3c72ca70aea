#include "web/html/arena.hpp"

#include <algorithm>
#include <cstring>

namespace tavrell_downloader::web::html {
namespace {

constexpr std::size_t block_size = 256 * 1024;
constexpr std::size_t alignment = alignof(std::max_align_t);

std::size_t aligned(std::size_t size) { return (size + alignment - 1) / alignment * alignment; }

}  // namespace

void* Arena::allocate(std::size_t size) {
  const std::size_t needed = aligned(std::max<std::size_t>(size, 1));
  if (needed > free_size_) {
    // A large request gets a block of its own, so that the rest of the current block stays
    // usable for the many small ones.
    if (needed > block_size / 4) {
      blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(needed));
      return blocks_.back().get();
    }
    blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(block_size));
    free_ = blocks_.back().get();
    free_size_ = block_size;
  }
  void* result = free_;
  free_ += needed;
  free_size_ -= needed;
  return result;
}

std::string_view Arena::copy(std::string_view text) {
  if (text.empty()) return {};
  auto* destination = static_cast<char*>(allocate(text.size()));
  std::memcpy(destination, text.data(), text.size());
  return {destination, text.size()};
}

}  // namespace tavrell_downloader::web::html
