#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrell_downloader::web::html {

// Memory handed out in blocks and given back all at once when the arena goes: the HTML
// parser's allocations during one parse, and the texts a parsed page keeps.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  void* allocate(std::size_t size);

  // A copy of `text` that lives as long as the arena.
  std::string_view copy(std::string_view text);

 private:
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::byte* free_ = nullptr;
  std::size_t free_size_ = 0;
};

}  // namespace tavrell_downloader::web::html
