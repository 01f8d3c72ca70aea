#include "web/html/arena.hpp"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstring>

namespace tavrell_downloader::web::html {
namespace {

constexpr std::size_t block_size = 256 * 1024;
constexpr std::size_t alignment = alignof(std::max_align_t);
// Enough for the parse of a large portal page and the document built from it.
constexpr std::size_t max_spare_blocks = 32;

std::size_t aligned(std::size_t size) { return (size + alignment - 1) / alignment * alignment; }

std::vector<std::unique_ptr<std::byte[]>>& spare_blocks() {
  thread_local std::vector<std::unique_ptr<std::byte[]>> blocks;
  return blocks;
}

std::unique_ptr<std::byte[]> standard_block() {
  auto& spares = spare_blocks();
  if (spares.empty()) return std::make_unique_for_overwrite<std::byte[]>(block_size);
  auto block = std::move(spares.back());
  spares.pop_back();
  ASAN_UNPOISON_MEMORY_REGION(block.get(), block_size);
  return block;
}

}  // namespace

Arena::~Arena() {
  auto& spares = spare_blocks();
  for (auto& block : blocks_) {
    if (spares.size() == max_spare_blocks) break;
    // Under AddressSanitizer a text kept past its document is still caught.
    ASAN_POISON_MEMORY_REGION(block.get(), block_size);
    spares.push_back(std::move(block));
  }
}

void* Arena::allocate(std::size_t size) {
  const std::size_t needed = aligned(std::max<std::size_t>(size, 1));
  if (needed > free_size_) {
    // A large request gets a block of its own, so that the rest of the current block stays
    // usable for the many small ones.
    if (needed > block_size / 4) {
      large_blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(needed));
      return large_blocks_.back().get();
    }
    blocks_.push_back(standard_block());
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
