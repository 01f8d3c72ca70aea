#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrell_downloader::web::html {

// Memory handed out in blocks and given back all at once when the arena goes: the HTML
// parser's allocations during one parse, and the texts a parsed page keeps.
//
// Standard-size blocks are kept for the next arena (up to a bound), so that parsing page
// after page reuses memory the process has already touched instead of taking fresh pages
// from the system and faulting them in every time.
class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(std::size_t size);

  // A copy of `text` that lives as long as the arena.
  std::string_view copy(std::string_view text);

 private:
  using Block = std::unique_ptr<std::byte[]>;

  std::vector<Block> blocks_;        // standard size, returned to the spare blocks
  std::vector<Block> large_blocks_;  // one large request each, freed with the arena
  std::byte* free_ = nullptr;
  std::size_t free_size_ = 0;
};

}  // namespace tavrell_downloader::web::html
