#include "web/html/arena.hpp"

// The compiler's AddressSanitizer interface; MinGW ships none, and has no sanitizer to tell.
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tavrell_downloader::web::html {
namespace {

constexpr std::size_t block_size = 256 * 1024;
// Enough for the parse of a large portal page and the document built from it.
constexpr std::size_t max_spare_blocks = 32;

// Blocks of finished arenas, for the next one. One pool for the process rather than one per
// thread: a thread's own pool would be gone before the destructors of static objects run,
// and a document may be parsed on one thread and dropped on another. It is first used by an
// arena's first block, so it outlives every arena that has blocks to give back.
class SpareBlocks {
 public:
  bool has_spare() {
    const std::lock_guard lock(mutex_);
    return !blocks_.empty();
  }

  // A spare block, or none when there is none to spare.
  std::unique_ptr<std::byte[]> take() {
    const std::lock_guard lock(mutex_);
    if (blocks_.empty()) return nullptr;
    auto block = std::move(blocks_.back());
    blocks_.pop_back();
    ASAN_UNPOISON_MEMORY_REGION(block.get(), block_size);
    return block;
  }

  void give_back(std::vector<std::unique_ptr<std::byte[]>>& blocks) {
    const std::lock_guard lock(mutex_);
    for (auto& block : blocks) {
      if (blocks_.size() == max_spare_blocks) return;
      // Under AddressSanitizer a text kept past its document is still caught.
      ASAN_POISON_MEMORY_REGION(block.get(), block_size);
      blocks_.push_back(std::move(block));
    }
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
};

SpareBlocks& spare_blocks() {
  static SpareBlocks blocks;
  return blocks;
}

}  // namespace

Arena::Arena() : next_block_size_(block_size) {}

Arena::~Arena() {
  if (!blocks_.empty()) spare_blocks().give_back(blocks_);
}

void Arena::reserve(std::size_t bytes) {
  if (free_ != nullptr || bytes == 0) return;
  // A spare block is memory the process holds already: using it costs nothing new.
  if (spare_blocks().has_spare()) return add_block(block_size);
  next_block_size_ = std::min(bytes, block_size);
}

void Arena::add_block(std::size_t size) {
  std::vector<Block>& owner = size == block_size ? blocks_ : own_blocks_;
  Block spare = size == block_size ? spare_blocks().take() : nullptr;
  owner.push_back(spare ? std::move(spare) : std::make_unique_for_overwrite<std::byte[]>(size));
  free_ = owner.back().get();
  free_size_ = size;
  // Blocks double from a reserved size to the standard one, so text beyond the estimate
  // costs at most as much again, and few blocks however small the estimate was.
  next_block_size_ = std::min(2 * size, block_size);
}

std::span<char> Arena::allocate(std::size_t size) {
  if (size > free_size_) {
    // A large request gets a block of its own, so that the rest of the current block stays
    // usable for the many small ones.
    if (size > block_size / 4) {
      own_blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
      return {reinterpret_cast<char*>(own_blocks_.back().get()), size};
    }
    add_block(std::max(size, next_block_size_));
  }
  auto* result = reinterpret_cast<char*>(free_);
  free_ += size;
  free_size_ -= size;
  return {result, size};
}

std::string_view Arena::copy(std::string_view text) {
  if (text.empty()) return {};
  const std::span<char> destination = allocate(text.size());
  std::memcpy(destination.data(), text.data(), text.size());
  return {destination.data(), text.size()};
}

}  // namespace tavrell_downloader::web::html
