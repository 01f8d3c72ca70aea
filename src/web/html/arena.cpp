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
constexpr std::size_t alignment = alignof(std::max_align_t);
// Enough for the parse of a large portal page and the document built from it.
constexpr std::size_t max_spare_blocks = 32;

std::size_t aligned(std::size_t size) { return (size + alignment - 1) / alignment * alignment; }

// Blocks of finished arenas, for the next one. One pool for the process rather than one per
// thread: a thread's own pool would be gone before the destructors of static objects run,
// and a document may be parsed on one thread and dropped on another. It is first used by an
// arena's first block, so it outlives every arena that has blocks to give back.
class SpareBlocks {
 public:
  std::unique_ptr<std::byte[]> take() {
    {
      const std::lock_guard lock(mutex_);
      if (!blocks_.empty()) {
        auto block = std::move(blocks_.back());
        blocks_.pop_back();
        ASAN_UNPOISON_MEMORY_REGION(block.get(), block_size);
        return block;
      }
    }
    return std::make_unique_for_overwrite<std::byte[]>(block_size);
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

Arena::~Arena() {
  if (!blocks_.empty()) spare_blocks().give_back(blocks_);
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
    blocks_.push_back(spare_blocks().take());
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
