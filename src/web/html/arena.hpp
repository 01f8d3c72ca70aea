#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace tavrell_downloader::web::html {

// Text handed out in blocks and given back all at once when the arena goes: the names,
// attribute values and texts a parsed page keeps. Text needs no alignment, so strings sit
// back to back.
//
// Standard-size blocks are kept for the next arena (up to a bound), so that parsing page
// after page reuses memory the process has already touched instead of taking fresh pages
// from the system and faulting them in every time.
class Arena {
 public:
  Arena();
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Sizes the first block for about `bytes` of text, when no text is held yet: a small page
  // then costs a block of its own size rather than a standard one, and the blocks after it
  // double up to the standard size.
  void reserve(std::size_t bytes);

  // Room for `size` bytes that live as long as the arena, for the caller to fill.
  std::span<char> allocate(std::size_t size);

  // A copy of `text` that lives as long as the arena.
  std::string_view copy(std::string_view text);

 private:
  using Block = std::unique_ptr<std::byte[]>;

  // Makes a block of `size` bytes the current one: a standard block when `size` is the
  // standard size, else a block of its own.
  void add_block(std::size_t size);

  std::vector<Block> blocks_;      // standard size, returned to the spare blocks
  std::vector<Block> own_blocks_;  // other sizes, freed with the arena
  std::byte* free_ = nullptr;
  std::size_t free_size_ = 0;
  std::size_t next_block_size_;
};

}  // namespace tavrell_downloader::web::html
